#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <string>

#include "dialogs/settings/place_on_sample.h"
#include "settings/watermark_view.h"
#include "settings/store.h"
#include "ui/services.h"
#include "settings/config.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

class ColorSwatch;

// Edits the settings record. On OK it saves a merged copy of the record it
// was opened with and hands that copy back in `result`; cancelling changes
// nothing.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The store holds no record on the first start; OK saves the merged
    // record through it. The clock dates the output folder template.
    // `place_on_sample` opens the placement preview for the sample placement.
    SettingsDialog(QWidget* parent, SettingsStore& store, const AppServices& services, PlaceOnSample place_on_sample);

    void ok();
    void open_placer();
    void test_url();
    void pick_watermark_image();
    void pick_font();
    void pick_output_folder();
    void pick_filing_folder();
    void pick_x_background();

    std::optional<Config> result;
    int url_timeout_ms = 5000;  // per request of the URL test

    // The edited fields.
    QString chosen_kind;
    QRadioButton* image_choice = nullptr;
    QRadioButton* text_choice = nullptr;
    QRadioButton* none_choice = nullptr;
    QLineEdit* image_path_field = nullptr;
    QPlainTextEdit* text_field = nullptr;
    QLineEdit* font_field = nullptr;
    QLineEdit* output_field = nullptr;
    QCheckBox* crop_check = nullptr;
    QCheckBox* preview_check = nullptr;
    QCheckBox* clipboard_check = nullptr;
    QCheckBox* open_url_check = nullptr;
    QCheckBox* filing_check = nullptr;
    QLineEdit* filing_dir_field = nullptr;
    QLineEdit* filing_pattern_field = nullptr;
    QLineEdit* post_url_field = nullptr;
    QCheckBox* x_copy_check = nullptr;
    ColorSwatch* x_background_swatch = nullptr;
    QCheckBox* x_transparent_check = nullptr;  // a PNG copy keeps its transparency
    QLabel* url_check_line = nullptr;  // says that the URL test is running
    QPlainTextEdit* post_text_field = nullptr;

private:
    void show_kind_rows();
    void show_filing_rows();
    std::string entered_text() const;
    Config area_value(const QPlainTextEdit* area, const char* key) const;
    QWidget* build_basic_tab();
    QWidget* build_behaviour_tab();
    QWidget* build_x_copy_box(QWidget* page);
    QWidget* build_post_tab();
    QWidget* build_buttons();
    void add_kind_buttons(QGridLayout* grid, int row);
    QPushButton* button(const QString& text, void (SettingsDialog::*slot)());
    void set_initial_values();
    bool create_output_folder(const std::string& folder_template);
    Config merged_record(const std::string& output_template) const;
    void pick_into(QLineEdit* field, const QString& chosen);
    bool image_path_exists() const;  // exactly as entered, not trimmed
    WatermarkSource unsaved_watermark() const;
    Placement sample_start() const;

    const Config initial_cfg_;
    SettingsStore& store_;
    AppServices services_;
    PlaceOnSample place_on_sample_;
    QList<QWidget*> image_row_;
    QList<QWidget*> text_rows_;
    QList<QWidget*> filing_widgets_;

    // The placement last made on a sample, written on OK (no control shows
    // it); none keeps the record's own.
    std::optional<Placement> sample_placed_;
};

}  // namespace orvane
