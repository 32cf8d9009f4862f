// The rounding and frame groups of the effect panel.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/crop/crop_params.h"
#include "dialogs/crop/effect_panel.h"
#include "dialogs/crop/panel_widgets.h"
#include "ui/digit_spin_box.h"

namespace orvane {

// The box gets its state before toggled is connected, so building the group emits nothing and does
// not run on_round_toggle, which needs round_hint to exist.
QWidget* EffectPanel::build_round_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    round_check = new QCheckBox("角を丸める", group);
    round_check->setChecked(state_.round_corners_enabled);
    connect(round_check, &QCheckBox::toggled, this, &EffectPanel::on_round_toggle);
    // The condition is read when the callback runs, not when it is made. A radius changed with the
    // box off causes no redraw; ticking the box emits corners_changed itself, so the new radius
    // shows then.
    radius_spin = spin(group, 0, 50, 1, 4, &CropState::round_corners_radius_pct,
                        [this] { corners_changed_if(state_.round_corners_enabled); });
    row->addWidget(round_check);
    row->addSpacing(4);
    row->addWidget(plain_label(group, "半径 %:"));
    row->addWidget(radius_spin);
    row->addSpacing(6);
    row->addWidget(plain_label(group, "(短辺基準)", "#666"));
    return group;
}

QWidget* EffectPanel::build_border_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    border_check = new QCheckBox("縁取り", group);
    border_check->setChecked(state_.border_enabled);
    connect(border_check, &QCheckBox::toggled, this, [this](bool on) {
        state_.border_enabled = on;
        Q_EMIT corners_changed();
    });
    border_swatch = color_swatch(group, 3, state_.border_color);
    // A colour picked while the frame is off is not announced; switching the frame on emits
    // corners_changed in any case.
    pick_border_button = button(group, "色", [this] {
        pick_color("縁取りの色", &CropState::border_color, border_swatch,
                    [this] { corners_changed_if(state_.border_enabled); });
    });
    border_width_spin = spin(group, 0, 30, 1, 4, &CropState::border_width_pct,
                              [this] { corners_changed_if(state_.border_enabled); });
    border_inside = new QRadioButton("内", group);
    border_outside = new QRadioButton("外", group);
    (state_.border_outset ? border_outside : border_inside)->setChecked(true);
    // Radio buttons with the same parent exclude each other, so turning 内 on turns 外 off, and this
    // one connection covers both directions. Connecting both would announce a single switch twice.
    connect(border_outside, &QRadioButton::toggled, this, [this](bool outside) {
        state_.border_outset = outside;
        corners_changed_if(state_.border_enabled);
    });
    row->addWidget(border_check);
    row->addWidget(border_swatch);
    row->addWidget(pick_border_button);
    row->addSpacing(6);
    row->addWidget(plain_label(group, "太さ%:"));
    row->addWidget(border_width_spin);
    row->addSpacing(6);
    row->addWidget(border_inside);
    row->addWidget(border_outside);
    return group;
}

void EffectPanel::on_round_toggle(bool on) {
    // The state is written before the signal goes out, since the dialog's redraw reads it from the
    // panel.
    state_.round_corners_enabled = on;
    update_round_hint_visibility();
    Q_EMIT corners_changed();
}

// The hint warns about transparent corners, which only trimming makes.
void EffectPanel::update_round_hint_visibility() {
    round_hint->setVisible(state_.mode == mode::TRIM && round_check->isChecked());
}

// The argument is the switch that governs the changed value, so a setting that cannot show at the
// moment costs no redraw.
void EffectPanel::corners_changed_if(bool switched_on) {
    if (switched_on) Q_EMIT corners_changed();
}

}  // namespace orvane
