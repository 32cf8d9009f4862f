#pragma once

#include <array>
#include <functional>
#include <string>

#include <QFrame>

#include "settings/crop_view.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvane {

class DigitSpinBox;
class Prompts;

// The panel above the crop canvas: the mode row with the caller's aspect
// controls, the corner and frame groups, and the groups of the current mode
// or the transparency hint. It
// holds the crop parameters while the dialog is open and says what changed.
class EffectPanel : public QFrame {
    Q_OBJECT
public:
    EffectPanel(QWidget* parent, const CropState& state, Prompts& prompts, QWidget* aspect_row);

    const CropState& state() const { return state_; }

    // Shows the groups the current mode uses, in their fixed order, and the
    // hint when it applies.
    void update_params_visibility();
    // "(n個)": the stored blur regions and the selection.
    void show_region_count(int n);

    // In the order of the modes: trim, soft, soft_blur, blur.
    std::array<QRadioButton*, 4> mode_buttons{};
    DigitSpinBox* blur_spin = nullptr;
    DigitSpinBox* feather_spin = nullptr;
    DigitSpinBox* opacity_spin = nullptr;
    DigitSpinBox* radius_spin = nullptr;
    DigitSpinBox* border_width_spin = nullptr;
    QLabel* soft_swatch = nullptr;
    QLabel* border_swatch = nullptr;
    QCheckBox* round_check = nullptr;
    QCheckBox* border_check = nullptr;
    QRadioButton* border_inside = nullptr;
    QRadioButton* border_outside = nullptr;
    QPushButton* pick_soft_button = nullptr;
    QPushButton* reset_soft_button = nullptr;
    QPushButton* pick_border_button = nullptr;
    QPushButton* remove_last_button = nullptr;
    QPushButton* clear_blur_button = nullptr;
    QLabel* multi_count_label = nullptr;
    QLabel* round_hint = nullptr;
    QWidget* blur_group = nullptr;
    QWidget* feather_group = nullptr;
    QWidget* color_group = nullptr;
    QWidget* round_group = nullptr;
    QWidget* border_group = nullptr;
    QWidget* multi_group = nullptr;

Q_SIGNALS:
    void mode_changed();
    // A parameter of the effect preview (strength, softness, fade colour).
    void effect_changed();
    // Rounding or frame: the canvas outlines change.
    void corners_changed();
    void remove_last_blur();
    void clear_blur_rects();

private:
    QHBoxLayout* build_mode_row();
    QHBoxLayout* build_corners_row();
    QWidget* build_effect_row();
    QWidget* build_blur_group();
    QWidget* build_feather_group();
    QWidget* build_color_group();
    QWidget* build_round_group();
    QWidget* build_border_group();
    QWidget* build_multi_group();
    DigitSpinBox* spin(QWidget* group, int lo, int hi, int step, int chars, double CropState::*field,
                        std::function<void()> on_change);
    QPushButton* button(QWidget* group, const QString& text, std::function<void()> action);
    void pick_color(const QString& title, std::string CropState::*field, QLabel* swatch,
                     const std::function<void()>& then);
    void set_color(std::string CropState::*field, QLabel* swatch, const std::string& color);
    void on_round_toggle(bool on);
    void update_round_hint_visibility();
    void corners_changed_if(bool switched_on);

    CropState state_;
    Prompts& prompts_;
};

}  // namespace orvane
