/*
 * Measures the room a window has: its frame's margins, the free area of a screen and, from both,
 * the largest picture a dialog can hold. The last step, picture_room(), is plain arithmetic that
 * needs no window or screen.
 */
#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvane {
namespace {

QMargins margins_of(const QWidget* window) {
    const QRect f = window->frameGeometry();
    const QRect g = window->geometry();
    // QRect's right() and bottom() are one less than the true edge, in both rectangles alike, so
    // the differences come out exact.
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

}  // namespace

QMargins frame_margins(const QWidget* window) {
    // Starts at the window itself and climbs through its owners, passing over those that are
    // hidden or report no frame.
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (!w->isVisible()) continue;
        const QMargins m = margins_of(w);
        if (!m.isNull()) return m;
    }
    return {};
}

QRect available_area_at(const QPoint& point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize picture_room(QSize max, QSize rest, QSize room) {
    const QSize left = room - rest;
    // With 800 of room and 900 taken by the rest, left is -100 and becomes 1. Needs a max of at
    // least 1 x 1, as clamp's bounds must be in order.
    return {std::clamp(left.width(), 1, max.width()), std::clamp(left.height(), 1, max.height())};
}

QSize largest_picture(const QWidget* dialog, QSize max, QSize rest) {
    const QWidget* parent = dialog->parentWidget();
    if (!parent) return max;
    const QRect area = available_area_at(parent->window()->frameGeometry().center());
    if (area.isEmpty()) return max;
    return picture_room(max, rest, area.size().shrunkBy(frame_margins(dialog)));
}

}  // namespace orvane
