// Pointer and keys: drag, wheel, arrow nudges and the info line.
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/tile_layer.h"
#include "settings/text.h"
#include "ui/preview_canvas.h"

namespace orvane {

bool PlacerDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool on_canvas = watched == canvas->viewport();
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        // Off the canvas the watermark grows about its own centre.
        on_wheel(wheel, on_canvas ? canvas->mapToScene(wheel.position().toPoint()) : editor_.box().center());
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
        if (event->buttons() & Qt::LeftButton && editor_.drag_to(p)) draw_position();
    } else if (event->button() == Qt::RightButton) {
        ok();
    } else if (event->button() == Qt::LeftButton) {
        editor_.press(p);
    }
    return true;
}

void PlacerDialog::on_wheel(const QWheelEvent& event, QPointF about) {
    const QPoint angle = event.angleDelta();
    const PlacementEditor::Change change =
        editor_.wheel(angle.y() ? angle.y() : angle.x(), event.modifiers() & Qt::ShiftModifier,
                      event.modifiers() & Qt::ControlModifier, about);
    if (change == PlacementEditor::Change::Nothing) return;
    draw_position();  // a size step moves the watermark at once; its pixels follow with the rebuild
    schedule_rebuild();
}

bool PlacerDialog::on_arrow_key(const QKeyEvent& event) {
    const bool coarse = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Left: editor_.nudge(-1, 0, coarse); break;
    case Qt::Key_Right: editor_.nudge(1, 0, coarse); break;
    case Qt::Key_Up: editor_.nudge(0, -1, coarse); break;
    case Qt::Key_Down: editor_.nudge(0, 1, coarse); break;
    default: return false;
    }
    draw_position();
    return true;
}

void PlacerDialog::move_watermark(QPointF corner) {
    editor_.move_to(corner);
    draw_position();
}

// Neither item redraws when nothing changed.
void PlacerDialog::draw_position() {
    const bool tiled = editor_.tiled();
    watermark_item->setVisible(!tiled);
    tile_layer->setVisible(tiled);
    if (tiled)
        tile_layer->set_positions(editor_.tile_positions());
    else
        watermark_item->setPos(editor_.corner());
    update_info();
    update_timeline_warning();  // the timeline may now cut it, or no longer
}

void PlacerDialog::update_info() {
    info_label->setText(QString("サイズ: %1%   不透明度: %2%")
                            .arg(QString::fromStdString(fixed_decimals(editor_.size_percent(), 1)),
                                 QString::fromStdString(fixed_decimals(editor_.opacity(), 0))));
}

void PlacerDialog::update_timeline_warning() {
    using Cut = TimelineFrame::Cut;
    // Tiles always reach past what the timeline shows; some always show in it.
    const Cut cut = timeline_ && !editor_.tiled() ? timeline_->cut(visible_, editor_.corner()) : Cut::None;
    const char* text = cut == Cut::Whole  ? "タイムラインでは透かし全体が隠れます"
                       : cut == Cut::Part ? "タイムラインでは透かしの一部が切れます"
                                          : "";
    timeline_warning->setText(text);  // the same text changes nothing
}

}  // namespace orvane
