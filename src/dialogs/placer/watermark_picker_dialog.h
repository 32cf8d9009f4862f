#pragma once

#include <QDialog>

#include <optional>

#include "settings/watermark_view.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

class Prompts;

// Picks another watermark: an image file, or a text and its font. It knows
// nothing of the settings; it starts from the four source keys and hands
// back all four in `result` (none when cancelled).
class WatermarkPickerDialog : public QDialog {
    Q_OBJECT
public:
    // A kind other than text (none, say) starts as an image.
    WatermarkPickerDialog(QWidget* parent, Prompts& prompts, const WatermarkSource& start);

    std::optional<WatermarkSource> result;

    QRadioButton* image_choice = nullptr;
    QRadioButton* text_choice = nullptr;
    QWidget* image_fields = nullptr;
    QLineEdit* image_path_field = nullptr;
    QPushButton* image_button = nullptr;
    QWidget* text_fields = nullptr;
    QPlainTextEdit* text_box = nullptr;
    QLineEdit* font_field = nullptr;
    QPushButton* font_button = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;

private:
    QLayout* type_row();
    QLayout* button_row();
    QWidget* image_group();
    QWidget* text_group();
    QPushButton* button(const QString& text, void (WatermarkPickerDialog::*slot)());

    void update_visibility();
    void pick_image();
    void pick_font();
    void ok();

    Prompts& prompts_;
};

}  // namespace orvane
