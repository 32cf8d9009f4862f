// The canvas side of the crop dialog: the pointer, the arrow keys, the aspect
// presets, the redraw, the stored blur regions and the live effect preview.
#include <variant>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include "dialogs/crop/aspect_ratios.h"
#include "dialogs/crop/crop_dialog.h"
#include "dialogs/crop/crop_params.h"
#include "dialogs/crop/effect_panel.h"
#include "dialogs/crop/effect_preview.h"
#include "dialogs/crop/image_mapping.h"
#include "ui/preview_canvas.h"

namespace orvane {
namespace {

const QColor BLUR_OUTLINE("#3366ff");
const QColor OUTLINE("#ff3366");

Qt::CursorShape cursor_for(Handle h) {
    switch (h) {
        case Handle::TL:
        case Handle::BR: return Qt::SizeFDiagCursor;
        case Handle::TR:
        case Handle::BL: return Qt::SizeBDiagCursor;
        case Handle::MOVE: return Qt::SizeAllCursor;
        case Handle::NONE: break;
    }
    return Qt::CrossCursor;
}

}  // namespace

// --- pointer --------------------------------------------------------------------

bool CropDialog::on_canvas_mouse(QEvent* event) {
    const QEvent::Type type = event->type();
    // The second press of a quick double click is a press like any other.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // False hands other events, such as painting, on to the base class filter.
    if (!press && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The pointer arrives in viewport pixels, while the selection is kept in scene coordinates, so
    // it is converted before a press, drag or hit test.
    const QPointF p = canvas->mapToScene(mouse->position().toPoint());
    if (press) {
        if (mouse->button() == Qt::LeftButton) editor_.press(p);
        if (mouse->button() == Qt::RightButton) ok();
    } else if (type == QEvent::MouseButtonRelease) {
        if (mouse->button() == Qt::LeftButton) on_release();
    } else if (mouse->buttons() & Qt::LeftButton) {
        if (editor_.drag(p, mouse->modifiers() & Qt::ShiftModifier, aspect())) draw_rect();
    } else if (mouse->buttons() == Qt::NoButton) {
        // Only a move with no button down picks a new cursor, so the shape stays put during a
        // drag.
        on_hover(p);
    }
    return true;
}

void CropDialog::on_hover(QPointF p) { canvas->viewport()->setCursor(cursor_for(hit_test(selection(), p))); }

void CropDialog::on_release() {
    if (editor_.release()) reset_rect();
}

void CropDialog::nudge_rect(double dx, double dy) {
    // The move starts from the normalized selection, so a range dragged up or to the left is
    // stored with its corners in order.
    editor_.rect = moved_rect(selection(), dx, dy, shown_size());
    draw_rect();
}

// --- aspect presets -----------------------------------------------------------------

std::optional<Ratio> CropDialog::aspect() const {
    return preset_ratio(aspect_box->currentText().toStdString(), size_);
}

void CropDialog::on_aspect_change() {
    const std::optional<Ratio> ratio = aspect();
    if (!ratio) {
        // Without a fixed ratio the selection stays as it is, and no redraw or new preview is
        // needed.
        update_label();
        return;
    }
    editor_.rect = fit_aspect(selection(), *ratio, shown_size());
    draw_rect();
}

void CropDialog::reset_rect() {
    editor_.rect = whole_canvas(shown_size());
    // With a ratio set, the whole canvas is only the starting point: on_aspect_change fits the
    // ratio into it and redraws. Either branch ends with the selection drawn.
    if (aspect())
        on_aspect_change();
    else
        draw_rect();
}

// --- drawing --------------------------------------------------------------------

void CropDialog::draw_rect() {
    const CropState& s = panel->state();
    OverlayLook look;
    look.selection = selection();
    look.effect_mode = is_effect_mode(s.mode);
    look.outline = s.mode == mode::BLUR ? BLUR_OUTLINE : OUTLINE;
    // Left unset, round_pct makes the overlay draw square corners.
    if (rounding_active(s)) look.round_pct = s.round_corners_radius_pct;
    if (s.mode == mode::BLUR) look.stored = stored_blurs_;
    look.border = border_preview(look.selection, s, shown_size());
    look.border_color = QColor(QString::fromStdString(s.border_color));  // as Qt reads it
    // Each redraw restarts the 80 ms timer, so a steady drag in an effect mode moves the outlines
    // at once and renders the effect only when it pauses.
    if (look.effect_mode) schedule_effect_preview();
    overlay_->draw(look);
    update_label();
}

void CropDialog::update_label() {
    selection_label->setText(QString::fromStdString(size_label(selection(), fit_.scale, size_, shown_size())));
}

// --- modes and stored blur regions ------------------------------------------------------

void CropDialog::on_mode_change() {
    // The old preview shows the previous mode's effect and goes at once. Regions are dropped
    // before draw_rect reads them, so leaving blur mode and coming back starts without them.
    overlay_->clear_preview();
    if (panel->state().mode != mode::BLUR) stored_blurs_.clear();
    draw_rect();
    update_params_visibility();
}

void CropDialog::update_params_visibility() {
    panel->update_params_visibility();
    if (panel->state().mode == mode::BLUR) update_multi_count();
}

// The current selection counts as a region too: with two stored, the panel gets 3.
void CropDialog::update_multi_count() { panel->show_region_count(int(stored_blurs_.size()) + 1); }

// A new range in blur mode keeps the selection it replaces, unless that is
// tiny or the whole canvas (the start of every dialog).
void CropDialog::store_blur_region(const DisplayRect& replaced) {
    // Runs through the editor's on_new_range callback. The count is refreshed even when the
    // replaced range is not kept.
    if (panel->state().mode != mode::BLUR) return;
    if (replaced.width() >= MIN_SIZE && replaced.height() >= MIN_SIZE && !covers_canvas(replaced, shown_size()))
        stored_blurs_.push_back(replaced);
    update_multi_count();
}

// Steps back by one region. With A and B stored and C selected, C is dropped, B becomes the
// selection again and A stays stored, so the count goes from 3 to 2. With nothing stored, the
// selection is reset instead.
void CropDialog::remove_last_blur() {
    if (stored_blurs_.empty()) {
        reset_rect();
    } else {
        editor_.rect = stored_blurs_.back();
        stored_blurs_.pop_back();
    }
    update_multi_count();
    overlay_->clear_preview();
    draw_rect();
}

void CropDialog::clear_blur_rects() {
    // Emptied before reset_rect, whose redraw would otherwise show the old regions again.
    stored_blurs_.clear();
    reset_rect();
    update_multi_count();
    overlay_->clear_preview();
    draw_rect();
}

// --- effect preview -------------------------------------------------------------------

void CropDialog::schedule_effect_preview() { preview_timer_.start(); }

void CropDialog::render_effect_preview() {
    // A direct call can come while the timer is still running; stopping it avoids rendering the
    // same state a second time.
    preview_timer_.stop();
    try {
        // This works on the display copy, with the selection and regions in display pixels; the
        // scale goes along for values meant for the full-size picture.
        PreviewOutcome outcome = preview_outcome(display_, panel->state(), selection(), stored_blurs_, fit_.scale);
        // An outcome that is neither of these two leaves the present preview in place.
        if (std::holds_alternative<ClearPreview>(outcome)) overlay_->clear_preview();
        if (auto* image = std::get_if<Image>(&outcome)) overlay_->show_preview(to_qimage(*image));
    } catch (const std::exception&) {
        // A preview that fails leaves the previous one on the canvas.
    }
}

}  // namespace orvane
