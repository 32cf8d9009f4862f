#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <string>

#include "dialogs/settings/sample_placement.h"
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
    void pick_wm();
    void pick_font();
    void pick_out();
    void pick_orig_dir();

    std::optional<Config> result;
    int url_timeout_ms = 5000;  // per request of the URL test

    // The edited fields.
    QString v_wm_type;
    QRadioButton* rb_image = nullptr;
    QRadioButton* rb_text = nullptr;
    QRadioButton* rb_none = nullptr;
    QLineEdit* v_wm = nullptr;
    QPlainTextEdit* text_widget = nullptr;
    QLineEdit* v_wm_font = nullptr;
    QLineEdit* v_out = nullptr;
    QCheckBox* v_crop = nullptr;
    QCheckBox* v_preview = nullptr;
    QCheckBox* v_copy_clip = nullptr;
    QCheckBox* v_open_url = nullptr;
    QCheckBox* v_move_orig = nullptr;
    QLineEdit* v_orig_dir = nullptr;
    QLineEdit* v_orig_pattern = nullptr;
    QLineEdit* v_url = nullptr;
    QLabel* url_check_line = nullptr;  // says that the URL test is running
    QPlainTextEdit* tweet_text = nullptr;

private:
    void update_wm_type_visibility();
    void update_orig_visibility();
    std::string get_wm_text() const;
    Config area_value(const QPlainTextEdit* area, const char* key) const;
    QWidget* build_basic_tab();
    QWidget* build_behaviour_tab();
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
    SamplePlacement sample_start() const;
    void take_placement(const SamplePlacement& placed);

    const Config initial_cfg_;
    SettingsStore& store_;
    AppServices services_;
    PlaceOnSample place_on_sample_;
    QList<QWidget*> image_row_;
    QList<QWidget*> text_rows_;
    QList<QWidget*> orig_widgets_;

    // The watermark placement, which no control shows; written back on OK.
    Config position_;
    double size_pct_ = 20;
    double opacity_ = 70;
    Config x_ratio_;
    Config y_ratio_;
    Config wm_color_;
    bool outline_enabled_ = false;
    Config outline_color_;
    double outline_width_ = 3;
};

}  // namespace orvane
