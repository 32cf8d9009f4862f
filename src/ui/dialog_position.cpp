#include "ui/dialog_position.h"

#include <QApplication>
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

// Where the window's frame was asked to go (a stored place, a centring, or
// where the user last moved it), and where fitting it to the screen put it.
constexpr const char* INTENDED_FRAME = "orvane_intended_frame";
constexpr const char* PLACED_FRAME = "orvane_placed_frame";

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

// Where the user left the window: where it was asked to go while it still
// sits where fitting put it, else where it is now (they moved it).
QPoint user_place(const QWidget* window) {
    const QPoint now = window->frameGeometry().topLeft();
    const QVariant intended = window->property(INTENDED_FRAME);
    const bool moved = !intended.isValid() || window->property(PLACED_FRAME).toPoint() != now;
    return moved ? now : intended.toPoint();
}

// A frame of `size` with its top-left corner at `top_left`, moved as little
// as needed to lie on the available part of the screen it lands on.
QPoint fitted_frame(const QPoint& top_left, const QSize& size) {
    const QRect frame(top_left, size);
    const QRect area = available_area_at(frame.center());
    if (area.isEmpty()) return top_left;
    const ScreenRect kept = keep_inside(rect_of(frame), rect_of(area));
    return {kept.x, kept.y};
}

// Places its window again where it was meant to go once the window manager
// has framed and shown it, and keeps it on screen when its size changes
// while it is shown: a window about to grow past the screen's edge is moved
// first, so that it is never shown cut off, even for a moment.
class ScreenGuard : public QObject {
public:
    explicit ScreenGuard(QWidget* window) : QObject(window), window_(window) {
        window->winId();  // the window system's window, to hear when it is first exposed
        // The window's layout resizes it on a layout request before the
        // window's own filters see the event; the application's see it first.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::LayoutRequest && window_->isVisible()) make_room();
        const bool resized = watched == window_ && event->type() == QEvent::Resize && window_->isVisible();
        const bool first_shown = watched == window_->windowHandle() && event->type() == QEvent::Expose && !framed_ &&
                                 window_->windowHandle()->isExposed();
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
    // Before a layout of fixed size gives the window its new size: moves it
    // to where that size fits. On the axes where it grows, the old size fits
    // there too; on the others it need not move.
    void make_room() {
        QLayout* layout = window_->layout();
        if (!layout || layout->sizeConstraint() != QLayout::SetFixedSize) return;
        const QSize next = layout->totalSizeHint();
        if (next == window_->size()) return;
        const QMargins m = frame_margins(window_);
        const QPoint now = window_->frameGeometry().topLeft();
        const QPoint to = fitted_frame(now, next.grownBy(m));
        if (to == now) return;
        const QPoint intended = user_place(window_);
        window_->setGeometry(QRect(to + QPoint(m.left(), m.top()), window_->size()));
        window_->setProperty(INTENDED_FRAME, intended);
        window_->setProperty(PLACED_FRAME, to);
    }

    QWidget* window_;
    bool framed_ = false;
};

}  // namespace

void place_window_frame(QWidget* window, const QPoint& frame_top_left) {
    const QMargins m = frame_margins(window);
    const QSize size = settled_size(window);
    const QPoint placed = fitted_frame(frame_top_left, size.grownBy(m));
    window->setGeometry(QRect(placed + QPoint(m.left(), m.top()), size));
    window->setProperty(INTENDED_FRAME, frame_top_left);
    window->setProperty(PLACED_FRAME, placed);
}

// Fitted from where it is now; where the user left it stays what it was.
void keep_frame_on_screen(QWidget* window) {
    const QPoint intended = user_place(window);
    place_window_frame(window, window->frameGeometry().topLeft());
    window->setProperty(INTENDED_FRAME, intended);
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
    const QPoint pos = user_place(dialog);  // what place_window_frame takes back
    if (pos.x() < -10000 || pos.y() < -10000) return;
    try {
        place.store->update([&](Config& cfg) { cfg[place.pos_key] = format_position({pos.x(), pos.y()}); });
    } catch (const std::exception&) {
        // The place stays in memory and reaches the file with the next save.
    }
}

}  // namespace orvane
