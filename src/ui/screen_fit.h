#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvane {

// What the window manager's frame (title bar, borders) adds around a
// window's content. Until a window has been shown the window manager has not
// said; the frame of a shown window it belongs to, drawn by the same window
// manager, is the best guess then; failing that, none.
QMargins frame_margins(const QWidget* window);

// The screen under `point` (else the primary one) without its task bars;
// empty without a screen.
QRect available_area_at(const QPoint& point);

// The largest picture, at most `max` and at least 1 x 1, that leaves room for
// `rest` (the content without the picture) inside `room` (the available area
// less the frame).
QSize picture_room(QSize max, QSize rest, QSize room);

// The largest picture a dialog may show beside the rest of its content
// (`rest`: the dialog's content size without the picture) so that the whole
// window, frame included, fits the available area of the screen its parent
// is on; never more than `max` nor less than 1 x 1. Without a parent it is `max`.
QSize largest_picture(const QWidget* dialog, QSize max, QSize rest);

}  // namespace orvane
