#pragma once

#include <QFrame>

#include "settings/watermark_view.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace orvane {

class AngleSpinBox;
class ColorSwatch;
class Prompts;

// The placement dialog's rows of style controls: tint, outline, rotation and
// flips, and tiling. Every style change goes into the style record at once
// and asks the dialog for a rebuild of its preview; a tiling change goes
// into the grid and asks for the tiles to be placed anew.
class StylePanel : public QFrame {
    Q_OBJECT
public:
    // How long a rotation by the slider waits for the next movement.
    static constexpr int SLIDER_REBUILD_MS = 40;

    // `style` and `tiles` are the dialog's records; they outlive the panel.
    // `tiled`: whether the watermark starts tiled.
    StylePanel(QWidget* parent, WatermarkStyle& style, TileGrid& tiles, bool tiled, Prompts& prompts);

    // For a placement that keeps only where the watermark goes and its tint
    // and outline: the rotation, the flips and the change of watermark are
    // shown as they are but cannot be changed, so nothing the user does is lost.
    void lock_unkept_controls();

    void pick_tint();
    void reset_tint();
    void pick_outline_color();

    ColorSwatch* color_swatch = nullptr;
    QPushButton* pick_color_button = nullptr;
    QPushButton* reset_color_button = nullptr;
    QPushButton* change_button = nullptr;
    QCheckBox* outline_check = nullptr;
    ColorSwatch* outline_swatch = nullptr;
    QPushButton* outline_color_button = nullptr;
    QLabel* width_caption = nullptr;
    QPushButton* minus_button = nullptr;
    QLabel* width_value = nullptr;
    QPushButton* plus_button = nullptr;
    QSlider* rotation_slider = nullptr;
    AngleSpinBox* rotation_spin = nullptr;
    QPushButton* flip_h_button = nullptr;
    QPushButton* flip_v_button = nullptr;
    QPushButton* reset_button = nullptr;
    QLabel* transform_label = nullptr;
    QCheckBox* tile_check = nullptr;
    // Shown only while tiled.
    QLabel* gap_caption = nullptr;
    QSpinBox* gap_spin = nullptr;
    QCheckBox* row_offset_check = nullptr;

Q_SIGNALS:
    void rebuild_now();
    void rebuild_later(int delay_ms);
    void change_watermark_clicked();
    void tiling_toggled(bool tiled);
    void grid_changed();

private:
    QLayout* color_row();
    QLayout* outline_row();
    QLayout* transform_row();
    QLayout* tile_row(bool tiled);
    void show_grid_controls(bool tiled);
    QPushButton* button(const QString& text, int chars = 0);

    void show_tint();
    void on_outline_toggle(bool on);
    void refresh_outline_enabled();
    void adjust_outline_w(double delta);
    void on_rot_slider(int value);
    void on_rot_spin();
    void flip_h();
    void flip_v();
    void reset_transform();
    void update_transform_label();

    WatermarkStyle& style_;
    TileGrid& tiles_;
    Prompts& prompts_;
};

}  // namespace orvane
