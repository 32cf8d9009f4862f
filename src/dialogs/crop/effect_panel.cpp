/*
 * Builds the controls above the crop canvas and writes what the user sets into the panel's own
 * copy of the crop state. A control stores its value in state_ first and only then emits a signal,
 * so a receiver that reads state() sees the new value. mode_changed, effect_changed and
 * corners_changed tell the receiver which part of the canvas is out of date. Showing and hiding
 * the groups is a separate step, update_params_visibility, which reads the mode from state_. The
 * blur regions are not kept here: their buttons only emit requests.
 */
#include "dialogs/crop/effect_panel.h"

#include <initializer_list>
#include <string_view>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/crop/crop_params.h"
#include "dialogs/crop/panel_widgets.h"
#include "imaging/truncate.h"
#include "ui/digit_spin_box.h"
#include "ui/services.h"

namespace orvane {
namespace {

constexpr int GROUP_GAP = 8;  // between the groups of the parameter row
const char* const WHITE = "#ffffff";

// label is what the user reads, value is what goes into CropState::mode.
struct ModeChoice {
    const char* label;
    std::string_view value;
};
// The order here becomes the order of mode_buttons, as build_mode_row uses one index for both. The
// two arrays must keep the same length.
constexpr std::array<ModeChoice, 4> MODES{{
    {"トリミング", mode::TRIM},
    {"ソフトフォーカス(色)", mode::SOFT},
    {"ソフトフォーカス(ぼかし)", mode::SOFT_BLUR},
    {"ぼかし(隠す)", mode::BLUR},
}};

}  // namespace

EffectPanel::EffectPanel(QWidget* parent, const CropState& state, Prompts& prompts, QWidget* aspect_row)
    : QFrame(parent), state_(state), prompts_(prompts) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);  // a groove
    setLineWidth(1);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 2);
    rows->setSpacing(3);
    // The aspect controls share the mode row, the corners and the frame take
    // the second row, the groups of the effect modes the third (in trim mode
    // it holds the transparency hint instead), so that no mode makes the
    // dialog wider than a 1280 px screen and changing the mode moves nothing.
    QHBoxLayout* top = build_mode_row();
    top->addSpacing(24);
    // Once this row is part of the panel's layout, the caller's widget is a child of the panel and
    // is deleted with it.
    top->addWidget(aspect_row);
    top->addStretch(1);
    rows->addLayout(top);
    rows->addLayout(build_corners_row());
    rows->addWidget(build_effect_row());
}

QHBoxLayout* EffectPanel::build_mode_row() {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(plain_label(this, "モード:"));
    // The group makes the four buttons exclusive, yet it accepts that none is checked at the
    // start.
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < MODES.size(); ++i) {
        auto* button = new QRadioButton(MODES[i].label, this);
        // Checked before the signal is connected, so building the panel emits no mode_changed.
        button->setChecked(state_.mode == MODES[i].value);  // a mode this program does not know checks none
        group->addButton(button);
        // A switch toggles two buttons, the old one off and the new one on. Only the one going on
        // acts, so a switch gives one mode_changed.
        connect(button, &QRadioButton::toggled, this, [this, value = MODES[i].value](bool on) {
            if (!on) return;
            state_.mode = value;
            Q_EMIT mode_changed();
        });
        mode_buttons[i] = button;
        row->addWidget(button);
    }
    return row;
}

// update_params_visibility leaves these two groups alone, because rounding and the frame apply to
// trimming and to the effect modes alike.
QHBoxLayout* EffectPanel::build_corners_row() {
    auto* row = new QHBoxLayout;
    row->setSpacing(GROUP_GAP);
    round_group = build_round_group();
    border_group = build_border_group();
    row->addWidget(round_group);
    row->addSpacing(GROUP_GAP);
    row->addWidget(border_group);
    row->addStretch(1);
    return row;
}

QWidget* EffectPanel::build_effect_row() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(GROUP_GAP);
    blur_group = build_blur_group();
    feather_group = build_feather_group();
    color_group = build_color_group();
    multi_group = build_multi_group();
    round_hint = plain_label(this, "※ 透明非対応の貼付先では角が白くなる場合があります（保存PNG・対応アプリは透明維持）", "#a55");
    // None of the five has been hidden yet, so the size hint taken below counts them all. A group
    // hidden earlier would drop out of the minimum height.
    for (QWidget* w : std::initializer_list<QWidget*>{blur_group, feather_group, color_group, multi_group, round_hint})
        row->addWidget(w);
    row->addStretch(1);
    // Every mode gets the height of the tallest: the canvas below never jumps.
    holder->setMinimumHeight(holder->sizeHint().height());
    return holder;
}

// Ties a spin box to one numeric field of state_, named by a member pointer. The value is set
// before the connection, so on_change runs only for later commits that really change the field.
DigitSpinBox* EffectPanel::spin(QWidget* group, int lo, int hi, int step, int chars, double CropState::*field,
                                 std::function<void()> on_change) {
    auto* spin = new DigitSpinBox(group, lo, hi, step, chars);
    spin->set_value(truncate_to_int(state_.*field));  // a fraction from the settings stays until changed here
    connect(spin, &DigitSpinBox::committed, this, [this, field, on_change = std::move(on_change)](int value) {
        // Compares with the truncated field, not the exact one: 12.7 from the settings shows as
        // 12, and committing 12 again returns here and keeps 12.7, while committing 15 stores 15.
        if (value == truncate_to_int(state_.*field)) return;
        state_.*field = value;
        on_change();
    });
    return spin;
}

QPushButton* EffectPanel::button(QWidget* group, const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(text, group);
    button->setAutoDefault(false);  // Return belongs to the dialog
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QWidget* EffectPanel::build_blur_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    // The radius counts pixels of the full picture. The preview multiplies it by the display
    // scale, so the same number looks equally strong there.
    blur_spin = spin(group, 5, 150, 5, 5, &CropState::blur_radius, [this] { Q_EMIT effect_changed(); });
    row->addWidget(plain_label(group, "ぼかし強度:"));
    row->addWidget(blur_spin);
    row->addWidget(plain_label(group, "px"));
    return group;
}

QWidget* EffectPanel::build_feather_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    feather_spin = spin(group, 0, 30, 1, 4, &CropState::feather_pct, [this] { Q_EMIT effect_changed(); });
    row->addWidget(plain_label(group, "境界の柔らかさ:"));
    row->addWidget(feather_spin);
    row->addWidget(plain_label(group, "%"));
    return group;
}

QWidget* EffectPanel::build_color_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    soft_swatch = color_swatch(group, 4, state_.soft_color);
    // The swatch is read through the panel at the click, not captured when the button is built.
    pick_soft_button = button(group, "色を選ぶ", [this] {
        pick_color("フェード色", &CropState::soft_color, soft_swatch, [this] { Q_EMIT effect_changed(); });
    });
    // Unlike the spin boxes, this emits effect_changed even when the colour is already white.
    reset_soft_button = button(group, "白に戻す", [this] {
        set_color(&CropState::soft_color, soft_swatch, WHITE);
        Q_EMIT effect_changed();
    });
    opacity_spin = spin(group, 0, 100, 5, 4, &CropState::soft_opacity, [this] { Q_EMIT effect_changed(); });
    for (QWidget* w : std::initializer_list<QWidget*>{plain_label(group, "フェード色:"), soft_swatch, pick_soft_button,
                                                      reset_soft_button})
        row->addWidget(w);
    row->addSpacing(GROUP_GAP);
    for (QWidget* w : std::initializer_list<QWidget*>{plain_label(group, "  濃さ:"), opacity_spin, plain_label(group, "%")})
        row->addWidget(w);
    return group;
}

// Both buttons leave state_ untouched. Whoever handles their signals changes the regions and
// passes the new number to show_region_count.
QWidget* EffectPanel::build_multi_group() {
    auto* group = new QWidget(this);
    QHBoxLayout* row = group_row(group);
    remove_last_button = button(group, "最後を削除", [this] { Q_EMIT remove_last_blur(); });
    clear_blur_button = button(group, "全クリア", [this] { Q_EMIT clear_blur_rects(); });
    // Starts at one because the count includes the selection, which is there before a region is
    // stored.
    multi_count_label = plain_label(group, "(1個)", "#666");
    row->addWidget(plain_label(group, "ぼかし領域:"));
    row->addSpacing(4);
    row->addWidget(remove_last_button);
    row->addWidget(clear_blur_button);
    row->addSpacing(6);
    row->addWidget(multi_count_label);
    return group;
}

// Offers the field's current colour as the starting point. `then` runs after the field and the
// swatch have changed, so the signal it emits finds the new colour in state_.
void EffectPanel::pick_color(const QString& title, std::string CropState::*field, QLabel* swatch,
                              const std::function<void()>& then) {
    const QString chosen = prompts_.choose_color(window(), title, QString::fromStdString(state_.*field));
    // An empty string means no colour was chosen: the field and the swatch stay, and no signal
    // goes out.
    if (chosen.isEmpty()) return;
    set_color(field, swatch, chosen.toStdString());
    then();
}

// Keeps the field and its swatch in step but emits nothing, so each caller has to send the signal
// that fits the field.
void EffectPanel::set_color(std::string CropState::*field, QLabel* swatch, const std::string& color) {
    state_.*field = color;
    paint_swatch(swatch, color);
}

// Soft shows softness and colour, soft_blur shows strength and softness, and blur adds the region
// buttons to those two. Trimming shows none of the four groups. The mode buttons do not call this
// themselves, so it has to run after mode_changed for the groups to follow.
void EffectPanel::update_params_visibility() {
    const std::string& m = state_.mode;
    blur_group->setVisible(m == mode::SOFT_BLUR || m == mode::BLUR);
    feather_group->setVisible(is_effect_mode(m));
    color_group->setVisible(m == mode::SOFT);
    multi_group->setVisible(m == mode::BLUR);
    update_round_hint_visibility();
}

void EffectPanel::show_region_count(int n) { multi_count_label->setText(QString("(%1個)").arg(n)); }

}  // namespace orvane
