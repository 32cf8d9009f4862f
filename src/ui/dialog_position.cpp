#include "ui/dialog_position.h"

#include <QWidget>

#include "platform/gui/desktop.h"
#include "settings/config_values.h"
#include "settings/store.h"
#include "ui/window_geometry.h"

namespace orvane {

void center_dialog_on_parent(QWidget* dialog) {
    const QWidget* parent = dialog->parentWidget();
    if (!parent) return;
    dialog->adjustSize();
    const QRect p = parent->window()->geometry();
    const QRect frame = dialog->frameGeometry();
    const Position pos = center_on_parent({p.x(), p.y(), p.width(), p.height()}, frame.width(), frame.height(),
                                          platform::current_desktop());
    dialog->move(pos.x, pos.y);
}

void restore_dialog_position(QWidget* dialog, const DialogPlace& place) {
    if (place.store && place.store->record()) {
        const std::string stored = string_or(*place.store->record(), place.pos_key, "");
        if (is_pos_visible(stored, platform::current_desktop())) {
            const Position pos = *parse_position(stored);
            dialog->move(pos.x, pos.y);
            return;
        }
    }
    center_dialog_on_parent(dialog);
}

void save_dialog_position(QWidget* dialog, const DialogPlace& place) {
    if (!place.store || !place.store->has_settings()) return;
    const QPoint pos = dialog->pos();  // the frame's place, which move() takes back
    if (pos.x() < -10000 || pos.y() < -10000) return;
    try {
        place.store->update([&](Config& cfg) { cfg[place.pos_key] = format_position({pos.x(), pos.y()}); });
    } catch (const std::exception&) {
        // The place stays in memory and reaches the file with the next save.
    }
}

}  // namespace orvane
