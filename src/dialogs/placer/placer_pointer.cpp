// Pointer and keys: drag, wheel, arrow nudges and the info line.
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "dialogs/placer/placer_dialog.h"
#include "settings/text.h"
#include "ui/preview_canvas.h"

namespace orvane {

bool PlacerDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool on_canvas = watched == canvas->viewport();
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        // Off the canvas the watermark grows about its own centre.
        on_wheel(wheel, on_canvas ? canvas->mapToScene(wheel.position().toPoint())
                                   : wm_id->sceneBoundingRect().center());
        return true;
    }
    case QEvent::KeyPress:
        return on_arrow_key(static_cast<const QKeyEvent&>(*event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return on_canvas && on_canvas_mouse(static_cast<QMouseEvent*>(event));
    default:
        return QDialog::eventFilter(watched, event);
    }
}

bool PlacerDialog::on_canvas_mouse(QMouseEvent* event) {
    const QPointF p = canvas->mapToScene(event->position().toPoint());
    if (event->type() == QEvent::MouseMove) {
        if (event->buttons() & Qt::LeftButton) on_drag(p);
    } else if (event->button() == Qt::RightButton) {
        ok();
    } else if (event->button() == Qt::LeftButton) {
        on_press(p);
    }
    return true;
}

// The whole rectangle of the watermark takes the press, transparent parts too.
void PlacerDialog::on_press(QPointF p) {
    if (wm_id->sceneBoundingRect().contains(p))
        drag_ = p - wm_id->pos();
    else
        drag_.reset();
}

void PlacerDialog::on_drag(QPointF p) {
    if (drag_) move_wm(p - *drag_);
}

void PlacerDialog::on_wheel(const QWheelEvent& event, QPointF anchor) {
    const QPoint angle = event.angleDelta();
    const int delta = angle.y() ? angle.y() : angle.x();
    if (delta == 0) return;  // the end of a touchpad gesture, not a step
    const int direction = delta > 0 ? 1 : -1;
    const bool fine = event.modifiers() & Qt::ShiftModifier;
    if (event.modifiers() & Qt::ControlModifier)
        step_opacity(direction * (fine ? 1.0 : 5.0));
    else
        step_size(direction * (fine ? 0.5 : 2.0), anchor);
}

void PlacerDialog::step_opacity(double step) {
    const double v = std::clamp(opacity + step, 0.0, 100.0);
    if (v == opacity) return;
    opacity = v;
    update_info();
    schedule_rebuild();
}

// The point of the watermark under `anchor` stays under it; the item moves at
// once with the projected size and gets its new pixels from the rebuild.
void PlacerDialog::step_size(double step, QPointF anchor) {
    const double v = std::clamp(size_pct + step, MIN_SIZE, MAX_SIZE);
    if (v == size_pct) return;
    const QPointF corner = wm_id->pos();
    const double fx = (anchor.x() - corner.x()) / std::max(1, wm_disp_w);
    const double fy = (anchor.y() - corner.y()) / std::max(1, wm_disp_h);
    size_pct = v;
    const Size projected = projected_wm_disp_size();
    wm_disp_w = projected.width;
    wm_disp_h = projected.height;
    update_info();
    move_wm({anchor.x() - fx * projected.width, anchor.y() - fy * projected.height});
    schedule_rebuild();
}

bool PlacerDialog::on_arrow_key(const QKeyEvent& event) {
    const int step = event.modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event.key()) {
    case Qt::Key_Left: nudge_wm(-step, 0); return true;
    case Qt::Key_Right: nudge_wm(step, 0); return true;
    case Qt::Key_Up: nudge_wm(0, -step); return true;
    case Qt::Key_Down: nudge_wm(0, step); return true;
    default: return false;
    }
}

void PlacerDialog::nudge_wm(int dx, int dy) { move_wm(wm_id->pos() + QPointF(dx, dy)); }

// Every move keeps the corner on the image; a watermark larger than the image
// on an axis sits at 0 there.
void PlacerDialog::move_wm(QPointF corner) {
    const double x = std::max(0.0, std::min(corner.x(), double(disp_w - wm_disp_w)));
    const double y = std::max(0.0, std::min(corner.y(), double(disp_h - wm_disp_h)));
    wm_id->setPos(x, y);  // no change, no redraw
}

void PlacerDialog::update_info() {
    info_label->setText(QString("サイズ: %1%   不透明度: %2%")
                            .arg(QString::fromStdString(fixed_decimals(size_pct, 1)),
                                 QString::fromStdString(fixed_decimals(opacity, 0))));
}

}  // namespace orvane
