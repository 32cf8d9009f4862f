/*
 * Builds four rows of controls, for tint, outline, rotation with flips, and tiling, and fills them
 * from the style and grid records that the panel holds by reference. Tint, outline and transform
 * edits go to handler methods that write the style and ask for a rebuild. Tiling edits are handled
 * by small lambdas here, which write the grid or report the new tiled state. Each row sets its
 * starting values before it connects its signals, so filling the controls sets off none of these
 * handlers.
 */
#include "dialogs/placer/style_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "dialogs/placer/angle_spin_box.h"
#include "settings/keys.h"
#include "settings/text.h"
#include "ui/color_swatch.h"
#include "ui/text_entry.h"

namespace orvane {
namespace {

// The row has no parent yet; the addLayout call in the constructor hands it to the panel's column,
// which then owns it.
QHBoxLayout* row_layout() {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    return row;
}

}  // namespace

// `tiled` has no record in the panel, only the checkbox; later changes leave through
// tiling_toggled.
StylePanel::StylePanel(QWidget* parent, WatermarkStyle& style, TileGrid& tiles, bool tiled, Prompts& prompts)
    : QFrame(parent), style_(style), tiles_(tiles), prompts_(prompts) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);  // a 1-pixel groove
    setLineWidth(1);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);
    rows->addLayout(color_row());
    rows->addLayout(outline_row());
    rows->addLayout(transform_row());
    rows->addLayout(tile_row(tiled));
    // Both calls use widgets made by the rows above, so they come last: the first takes its state
    // from outline_check, the second writes into transform_label.
    refresh_outline_enabled();
    update_transform_label();
}

// Zero `chars` leaves the width to the button's own size hint; otherwise it is fixed at that many
// characters plus 8 pixels, so "-" and "+" get equally wide buttons.
QPushButton* StylePanel::button(const QString& text, int chars) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);  // Return belongs to the dialog
    if (chars) button->setFixedWidth(chars_width(chars) + 8);
    return button;
}

QLayout* StylePanel::color_row() {
    QHBoxLayout* row = row_layout();
    row->addWidget(new QLabel("色:", this));
    color_swatch = new ColorSwatch(this, 4);
    color_swatch->setCursor(Qt::PointingHandCursor);
    show_tint();
    pick_color_button = button("色を選ぶ");
    reset_color_button = button("元に戻す");
    change_button = button("ウォーターマーク変更");
    for (QWidget* w : std::initializer_list<QWidget*>{color_swatch, pick_color_button, reset_color_button})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(change_button);

    connect(color_swatch, &ColorSwatch::clicked, this, &StylePanel::pick_tint);
    connect(pick_color_button, &QPushButton::clicked, this, &StylePanel::pick_tint);
    connect(reset_color_button, &QPushButton::clicked, this, &StylePanel::reset_tint);
    connect(change_button, &QPushButton::clicked, this, &StylePanel::change_watermark_clicked);
    return row;
}

QLayout* StylePanel::outline_row() {
    QHBoxLayout* row = row_layout();
    outline_check = new QCheckBox("縁取り", this);
    outline_check->setChecked(style_.outline_enabled);
    outline_swatch = new ColorSwatch(this, 4);
    outline_swatch->set_color(QString::fromStdString(style_.outline_color));
    outline_color_button = button("縁取り色");
    width_caption = new QLabel("太さ %:", this);
    minus_button = button("-", 2);
    width_value = new QLabel(QString::fromStdString(fixed_decimals(style_.outline_width_pct, 1)), this);
    width_value->setFixedWidth(chars_width(4));
    width_value->setAlignment(Qt::AlignCenter);
    plus_button = button("+", 2);
    for (QWidget* w : std::initializer_list<QWidget*>{outline_check, outline_swatch, outline_color_button,
                                                     width_caption, minus_button, width_value, plus_button})
        row->addWidget(w);
    row->addStretch(1);

    connect(outline_check, &QCheckBox::toggled, this, &StylePanel::on_outline_toggle);
    // The swatch is not disabled with the outline, only its cursor changes, so the click itself
    // has to test the box. The button beside it needs no test because refresh_outline_enabled
    // disables it.
    connect(outline_swatch, &ColorSwatch::clicked, this, [this] {
        if (outline_check->isChecked()) pick_outline_color();
    });
    connect(outline_color_button, &QPushButton::clicked, this, &StylePanel::pick_outline_color);
    connect(minus_button, &QPushButton::clicked, this, [this] { adjust_outline_w(-0.5); });
    connect(plus_button, &QPushButton::clicked, this, [this] { adjust_outline_w(+0.5); });
    return row;
}

QLayout* StylePanel::transform_row() {
    QHBoxLayout* row = row_layout();
    row->addWidget(new QLabel("回転:", this));
    rotation_slider = new QSlider(Qt::Horizontal, this);
    rotation_slider->setRange(0, AngleSpinBox::MAX_DEG);
    rotation_slider->setMinimumWidth(180);
    // Only the controls get the normalized angle; the record keeps its own value until the user
    // changes the rotation.
    rotation_slider->setValue(normalized_degrees(style_.rotation_deg));
    row->addWidget(rotation_slider, 1);
    rotation_spin = new AngleSpinBox(this);
    rotation_spin->set_value(normalized_degrees(style_.rotation_deg));
    row->addWidget(rotation_spin);
    row->addWidget(new QLabel("°", this));
    flip_h_button = button("⇔", 3);
    flip_v_button = button("⇕", 3);
    reset_button = button("リセット");
    transform_label = new QLabel(this);
    for (QWidget* w : std::initializer_list<QWidget*>{flip_h_button, flip_v_button, reset_button, transform_label})
        row->addWidget(w);

    // The slider and the spin box mirror each other: each one's handler writes the new angle into
    // the other. The slider asks for a delayed rebuild, the spin box for an immediate one.
    connect(rotation_slider, &QSlider::valueChanged, this, &StylePanel::on_rot_slider);
    connect(rotation_spin, &AngleSpinBox::committed, this, &StylePanel::on_rot_spin);
    connect(flip_h_button, &QPushButton::clicked, this, &StylePanel::flip_h);
    connect(flip_v_button, &QPushButton::clicked, this, &StylePanel::flip_v);
    connect(reset_button, &QPushButton::clicked, this, &StylePanel::reset_transform);
    return row;
}

QLayout* StylePanel::tile_row(bool tiled) {
    QHBoxLayout* row = row_layout();
    tile_check = new QCheckBox("タイル", this);
    tile_check->setChecked(tiled);
    gap_caption = new QLabel("間隔 %:", this);
    gap_spin = new QSpinBox(this);
    gap_spin->setRange(int(defaults::TILE_GAP_PCT_RANGE.lo), int(defaults::TILE_GAP_PCT_RANGE.hi));
    gap_spin->setSingleStep(10);
    // The spin box holds whole percents, so a stored 37.5 would show as 38. The record keeps its
    // 37.5 until the user changes the box, because valueChanged is connected only further down.
    gap_spin->setValue(int(std::lround(tiles_.gap_pct)));
    row_offset_check = new QCheckBox("互い違い", this);
    row_offset_check->setChecked(tiles_.row_offset);
    for (QWidget* w : std::initializer_list<QWidget*>{tile_check, gap_caption, gap_spin, row_offset_check})
        row->addWidget(w);
    row->addStretch(1);
    // The row keeps the grid controls' room while they are hidden, so that
    // ticking タイル never resizes the dialog (which was fitted to the screen).
    for (QWidget* w : std::initializer_list<QWidget*>{gap_caption, gap_spin, row_offset_check}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    show_grid_controls(tiled);

    // Hiding the grid controls does not clear them, so ticking the box again brings back the same
    // gap and offset.
    connect(tile_check, &QCheckBox::toggled, this, [this](bool on) {
        show_grid_controls(on);
        Q_EMIT tiling_toggled(on);
    });
    // The grid is written before the signal goes out, so a directly connected slot already reads
    // the new gap.
    connect(gap_spin, &QSpinBox::valueChanged, this, [this](int v) {
        tiles_.gap_pct = v;
        Q_EMIT grid_changed();
    });
    connect(row_offset_check, &QCheckBox::toggled, this, [this](bool on) {
        tiles_.row_offset = on;
        Q_EMIT grid_changed();
    });
    return row;
}

void StylePanel::show_grid_controls(bool tiled) {
    for (QWidget* w : std::initializer_list<QWidget*>{gap_caption, gap_spin, row_offset_check}) w->setVisible(tiled);
}

// The tint, outline and tiling controls stay enabled, and nothing in the panel enables the locked
// ones again. Disabling stops user input only; code can still set their values.
void StylePanel::lock_unkept_controls() {
    for (QWidget* w : std::initializer_list<QWidget*>{change_button, rotation_slider, rotation_spin, flip_h_button, flip_v_button,
                                                      reset_button, transform_label})
        w->setEnabled(false);
}

}  // namespace orvane
