/*
 * Places a dialog from its remembered position or over its parent, and records the position again.
 * Both directions use the frame's corner, so a saved place restores without drifting by the title
 * bar.
 */
#include "app/dialog_position.h"

#include <QWidget>

#include "app/window_geometry.h"
#include "platform/gui/desktop.h"
#include "settings/config_values.h"

namespace orvane {

void _center_on_parent(QWidget* dialog) {
    const QWidget* parent = dialog->parentWidget();
    if (!parent) return;
    // The size must be settled before the frame is measured, or the centre would be computed from
    // an outdated size.
    dialog->adjustSize();
    const QRect p = parent->window()->geometry();
    const QRect frame = dialog->frameGeometry();
    const Position pos = center_on_parent({p.x(), p.y(), p.width(), p.height()}, frame.width(), frame.height(),
                                          platform::current_desktop());
    dialog->move(pos.x, pos.y);
}

void _restore_position(QWidget* dialog, const DialogPlace& place) {
    if (place.cfg) {
        const std::string stored = string_or(*place.cfg, place.pos_key, "");
        if (is_pos_visible(stored, platform::current_desktop())) {
            // The dereference relies on is_pos_visible having refused text that does not parse,
            // including the empty default.
            const Position pos = *parse_position(stored);
            dialog->move(pos.x, pos.y);
            return;
        }
    }
    _center_on_parent(dialog);
}

void _save_position(QWidget* dialog, const DialogPlace& place) {
    if (!place.cfg || place.cfg->empty()) return;
    const QPoint pos = dialog->pos();  // the frame's place, which move() takes back
    // Too far left or up on either axis keeps the previously stored place; an x of -1920 is still
    // saved.
    if (pos.x() < -10000 || pos.y() < -10000) return;
    (*place.cfg)[place.pos_key] = format_position({pos.x(), pos.y()});
    try {
        save_config(*place.cfg, place.config_path);
    } catch (const std::exception&) {
        // The place stays in memory and reaches the file with the next save.
    }
}

}  // namespace orvane
