/*
 * Applies the user's style edits: the handlers write the style record and bring the dependent
 * widgets into line before they emit a rebuild request, so the listener finds both in agreement.
 * The slider asks for a delayed rebuild, the other controls for one at once. Outline colour and
 * width are stored even while the outline is off, but then ask for no rebuild.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "dialogs/placer/angle_spin_box.h"
#include "ui/color_swatch.h"
#include "dialogs/placer/style_panel.h"
#include "settings/text.h"
#include "ui/qt_text.h"
#include "ui/services.h"

namespace orvane {
namespace {

constexpr double MIN_OUTLINE_W = defaults::OUTLINE_WIDTH_PCT_RANGE.lo, MAX_OUTLINE_W = defaults::OUTLINE_WIDTH_PCT_RANGE.hi;

// An empty colour tints nothing either.
bool has_tint(const WatermarkStyle& style) { return style.color && !style.color->empty(); }

void set_text_color(QLabel* label, const char* color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
}

}  // namespace

// --- colour ------------------------------------------------------------------

void StylePanel::show_tint() {
    if (has_tint(style_))
        color_swatch->set_color(qs(*style_.color));
    else
        color_swatch->set_color("#dddddd", " 元 ");
}

void StylePanel::pick_tint() {
    // Black is only where the colour prompt starts; nothing is stored until a non-empty answer
    // comes back.
    const QString start = has_tint(style_) ? qs(*style_.color) : "#000000";
    const QString picked = prompts_.choose_color(this, "ウォーターマークの色", start);
    if (picked.isEmpty()) return;
    style_.color = picked.toStdString();
    show_tint();
    Q_EMIT rebuild_now();
}

void StylePanel::reset_tint() {
    style_.color.reset();
    show_tint();
    Q_EMIT rebuild_now();
}

// --- outline -----------------------------------------------------------------

void StylePanel::on_outline_toggle(bool on) {
    style_.outline_enabled = on;
    refresh_outline_enabled();
    Q_EMIT rebuild_now();
}

// Only the three buttons are really disabled. The labels merely turn grey and the swatch changes
// its cursor.
void StylePanel::refresh_outline_enabled() {
    const bool on = outline_check->isChecked();
    for (QPushButton* b : {outline_color_button, minus_button, plus_button}) b->setEnabled(on);
    for (QLabel* l : {width_caption, width_value}) set_text_color(l, on ? "#000000" : "#999999");
    outline_swatch->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StylePanel::pick_outline_color() {
    const QString picked = prompts_.choose_color(this, "縁取り色", qs(style_.outline_color));
    if (picked.isEmpty()) return;
    style_.outline_color = picked.toStdString();
    outline_swatch->set_color(picked);
    if (style_.outline_enabled) Q_EMIT rebuild_now();
}

void StylePanel::adjust_outline_w(double delta) {
    style_.outline_width_pct = std::clamp(style_.outline_width_pct + delta, MIN_OUTLINE_W, MAX_OUTLINE_W);
    width_value->setText(qs(fixed_decimals(style_.outline_width_pct, 1)));
    if (style_.outline_enabled) Q_EMIT rebuild_now();
}

// --- rotation and flips ------------------------------------------------------

void StylePanel::on_rot_slider(int value) {
    // A full turn counts as 0: at 360 the spin box shows 0 while the slider handle stays where it
    // is. Going from a stored 0 to 360 therefore asks for no rebuild.
    const int v = value % 360;
    if (rotation_spin->value() != v) rotation_spin->set_value(v);
    if (v == style_.rotation_deg) return;
    style_.rotation_deg = v;
    update_transform_label();
    Q_EMIT rebuild_later(SLIDER_REBUILD_MS);
}

void StylePanel::on_rot_spin() {
    const std::optional<int> typed = rotation_spin->value();
    if (!typed) return;
    const int v = *typed % 360;  // digits only: never negative
    if (*typed != v) rotation_spin->set_value(v);
    {
        // Left unblocked, the slider would run on_rot_slider, which stores v first; the test below
        // would then find nothing new, and only the delayed rebuild would come.
        const QSignalBlocker quiet(rotation_slider);  // this handler rebuilds at once itself
        rotation_slider->setValue(v);
    }
    if (v == style_.rotation_deg) return;
    style_.rotation_deg = v;
    update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::flip_h() {
    style_.flip_h = !style_.flip_h;
    update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::flip_v() {
    style_.flip_v = !style_.flip_v;
    update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::reset_transform() {
    // The record is cleared before the controls, so a rotation handler they set off would find the
    // angle already 0 and ask for nothing.
    style_.rotation_deg = 0;
    style_.flip_h = style_.flip_v = false;
    rotation_spin->set_value(0);
    {
        const QSignalBlocker quiet(rotation_slider);
        rotation_slider->setValue(0);
    }
    update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::update_transform_label() {
    QStringList items;
    // Zero rotation is left out, so 90 degrees with a horizontal flip reads "90° ⇔" and an
    // untouched watermark leaves the label empty.
    if (const int rot = normalized_degrees(style_.rotation_deg)) items << QString("%1°").arg(rot);
    if (style_.flip_h) items << "⇔";
    if (style_.flip_v) items << "⇕";
    transform_label->setText(items.isEmpty() ? QString() : "  " + items.join(' '));
}

}  // namespace orvane
