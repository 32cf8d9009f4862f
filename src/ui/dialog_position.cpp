#include "ui/dialog_position.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include "platform/gui/desktop.h"
#include "settings/config_values.h"
#include "settings/store.h"
#include "ui/screen_fit.h"
#include "ui/window_geometry.h"

namespace orvane {
namespace {

// Where the window's frame was last placed, while its size was still a guess.
constexpr const char* INTENDED_FRAME = "orvane_intended_frame";

ScreenRect rect_of(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The window's content size as its layout will make it once shown: in its
// style's fonts, without the children hidden since the layouts last ran
// (before the first show, the layouts keep the sizes they measured then).
QSize settled_size(QWidget* window) {
    window->ensurePolished();
    for (QWidget* child : window->findChildren<QWidget*>()) child->updateGeometry();
    if (QLayout* layout = window->layout()) layout->activate();
    return window->size();
}

// Places its window again where it was meant to go once the window manager
// has framed and shown it, and moves it back on screen after every size
// change while it is shown.
class ScreenGuard : public QObject {
public:
    explicit ScreenGuard(QWidget* window) : QObject(window), window_(window) {
        window->winId();  // the window system's window, to hear when it is first exposed
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool resized = watched == window_ && event->type() == QEvent::Resize && window_->isVisible();
        const bool first_shown = event->type() == QEvent::Expose && !framed_ && window_->windowHandle()->isExposed();
        if (first_shown) framed_ = true;
        if (resized) QTimer::singleShot(0, this, [this] { keep_frame_on_screen(window_); });
        // The frame's size was a guess before the window manager drew it.
        if (first_shown) QTimer::singleShot(0, this, [this] {
            const QVariant intended = window_->property(INTENDED_FRAME);
            place_window_frame(window_, intended.isValid() ? intended.toPoint() : window_->frameGeometry().topLeft());
        });
        return false;
    }

private:
    QWidget* window_;
    bool framed_ = false;
};

}  // namespace

void place_window_frame(QWidget* window, const QPoint& frame_top_left) {
    const QMargins m = frame_margins(window);
    const QSize size = settled_size(window);
    QRect frame(frame_top_left, size.grownBy(m));
    const QRect area = available_area_at(frame.center());
    if (!area.isEmpty()) {
        const ScreenRect kept = keep_inside(rect_of(frame), rect_of(area));
        frame.moveTopLeft({kept.x, kept.y});
    }
    window->setGeometry(QRect(frame.topLeft() + QPoint(m.left(), m.top()), size));
    window->setProperty(INTENDED_FRAME, frame_top_left);
}

void keep_frame_on_screen(QWidget* window) {
    place_window_frame(window, window->frameGeometry().topLeft());
}

void keep_on_screen(QWidget* window) { new ScreenGuard(window); }

void center_dialog_on_parent(QWidget* dialog) {
    const QWidget* parent = dialog->parentWidget();
    if (!parent) return;
    const QRect p = parent->window()->frameGeometry();
    const QSize frame = settled_size(dialog).grownBy(frame_margins(dialog));
    const QRect area = available_area_at(p.center());
    const Position pos = center_on_parent(rect_of(p), frame.width(), frame.height(),
                                          area.isEmpty() ? rect_of(p) : rect_of(area));
    place_window_frame(dialog, {pos.x, pos.y});
}

void restore_dialog_position(QWidget* dialog, const DialogPlace& place) {
    if (place.store && place.store->record()) {
        const std::string stored = string_or(*place.store->record(), place.pos_key, "");
        if (is_pos_visible(stored, platform::current_desktop())) {
            const Position pos = *parse_position(stored);
            place_window_frame(dialog, {pos.x, pos.y});
            return;
        }
    }
    center_dialog_on_parent(dialog);
}

void save_dialog_position(QWidget* dialog, const DialogPlace& place) {
    if (!place.store || !place.store->has_settings()) return;
    const QPoint pos = dialog->frameGeometry().topLeft();  // what place_window_frame takes back
    if (pos.x() < -10000 || pos.y() < -10000) return;
    try {
        place.store->update([&](Config& cfg) { cfg[place.pos_key] = format_position({pos.x(), pos.y()}); });
    } catch (const std::exception&) {
        // The place stays in memory and reaches the file with the next save.
    }
}

}  // namespace orvane
