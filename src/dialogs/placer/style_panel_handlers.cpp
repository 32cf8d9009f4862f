#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "dialogs/placer/angle_spin_box.h"
#include "dialogs/placer/color_swatch.h"
#include "dialogs/placer/style_panel.h"
#include "settings/text.h"
#include "ui/services.h"

namespace orvane {
namespace {

constexpr double MIN_OUTLINE_W = 0.5, MAX_OUTLINE_W = 50.0;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// An empty colour tints nothing either.
bool has_tint(const WatermarkStyle& style) { return style.color && !style.color->empty(); }

void set_text_color(QLabel* label, const char* color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
}

}  // namespace

// --- colour ------------------------------------------------------------------

void StylePanel::_show_tint() {
    if (has_tint(_style))
        color_swatch->set_color(qs(*_style.color));
    else
        color_swatch->set_color("#dddddd", " 元 ");
}

void StylePanel::placer_pick_color() {
    const QString start = has_tint(_style) ? qs(*_style.color) : "#000000";
    const QString picked = _prompts.choose_color(this, "ウォーターマークの色", start);
    if (picked.isEmpty()) return;
    _style.color = picked.toStdString();
    _show_tint();
    Q_EMIT rebuild_now();
}

void StylePanel::placer_reset_color() {
    _style.color.reset();
    _show_tint();
    Q_EMIT rebuild_now();
}

// --- outline -----------------------------------------------------------------

void StylePanel::_on_outline_toggle(bool on) {
    _style.outline_enabled = on;
    _refresh_outline_enabled();
    Q_EMIT rebuild_now();
}

void StylePanel::_refresh_outline_enabled() {
    const bool on = outline_check->isChecked();
    for (QPushButton* b : {outline_color_button, minus_button, plus_button}) b->setEnabled(on);
    for (QLabel* l : {width_caption, width_value}) set_text_color(l, on ? "#000000" : "#999999");
    outline_swatch->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StylePanel::placer_pick_outline_color() {
    const QString picked = _prompts.choose_color(this, "縁取り色", qs(_style.outline_color));
    if (picked.isEmpty()) return;
    _style.outline_color = picked.toStdString();
    outline_swatch->set_color(picked);
    if (_style.outline_enabled) Q_EMIT rebuild_now();
}

void StylePanel::_adjust_outline_w(double delta) {
    _style.outline_width_pct = std::clamp(_style.outline_width_pct + delta, MIN_OUTLINE_W, MAX_OUTLINE_W);
    width_value->setText(qs(fixed_decimals(_style.outline_width_pct, 1)));
    if (_style.outline_enabled) Q_EMIT rebuild_now();
}

// --- rotation and flips ------------------------------------------------------

void StylePanel::_on_rot_slider(int value) {
    const int v = value % 360;
    if (rot_spin->value() != v) rot_spin->set_value(v);
    if (v == _style.rotation_deg) return;
    _style.rotation_deg = v;
    _update_transform_label();
    Q_EMIT rebuild_later(SLIDER_REBUILD_MS);
}

void StylePanel::_on_rot_spin() {
    const std::optional<int> typed = rot_spin->value();
    if (!typed) return;
    const int v = *typed % 360;  // digits only: never negative
    if (*typed != v) rot_spin->set_value(v);
    {
        const QSignalBlocker quiet(rot_slider);  // this handler rebuilds at once itself
        rot_slider->setValue(v);
    }
    if (v == _style.rotation_deg) return;
    _style.rotation_deg = v;
    _update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::_flip_h() {
    _style.flip_h = !_style.flip_h;
    _update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::_flip_v() {
    _style.flip_v = !_style.flip_v;
    _update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::_reset_transform() {
    _style.rotation_deg = 0;
    _style.flip_h = _style.flip_v = false;
    rot_spin->set_value(0);
    {
        const QSignalBlocker quiet(rot_slider);
        rot_slider->setValue(0);
    }
    _update_transform_label();
    Q_EMIT rebuild_now();
}

void StylePanel::_update_transform_label() {
    QStringList items;
    if (const int rot = normalized_degrees(_style.rotation_deg)) items << QString("%1°").arg(rot);
    if (_style.flip_h) items << "⇔";
    if (_style.flip_v) items << "⇕";
    transform_label->setText(items.isEmpty() ? QString() : "  " + items.join(' '));
}

}  // namespace orvane
