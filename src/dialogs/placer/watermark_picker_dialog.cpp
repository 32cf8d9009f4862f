/*
 * Builds a modal form for choosing a watermark, either an image file or a text with a font. The
 * constructor creates the radio row, the buttons and both field groups, fills them from the
 * starting source, and then shows the group of the chosen kind. The pickers only write a path into
 * a field. On OK the fields are read afresh and the chosen kind's main input is checked; a failed
 * check shows an error and leaves the dialog open, otherwise the result is stored and the dialog
 * accepted.
 */
#include "dialogs/placer/watermark_picker_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "platform/base/paths.h"
#include "settings/text.h"
#include "ui/qt_text.h"
#include "ui/return_key.h"
#include "ui/services.h"
#include "ui/text_entry.h"

namespace orvane {
namespace {

const char* const IMAGE_FILTERS = "画像 (推奨: 透過PNG) (*.png *.webp);;"
                                  "画像 (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff);;"
                                  "All (*.*)";
const char* const FONT_FILTERS = "フォント (*.ttf *.otf *.ttc);;All (*.*)";
const char* const FONT_FOLDER = "C:/Windows/Fonts";

// The minimum width matters because the dialog is fixed to the size its content asks for, so the
// user cannot widen it to see a long path.
QLineEdit* path_entry(QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    entry->setMinimumWidth(chars_width(42));
    return entry;
}

// No margins of its own: the group sits in the dialog's layout, which already leaves 10 px around
// it.
QGridLayout* field_grid(QWidget* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    return grid;
}

// The error_code form of exists() does not throw, so a path that cannot be queried counts as
// missing. An empty path is turned down first.
bool names_something(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(platform::path_from_utf8(path), ec);
}

}  // namespace

// Both groups must exist before a radio button is checked: switching the text button on runs
// update_visibility(), which uses both group pointers.
WatermarkPickerDialog::WatermarkPickerDialog(QWidget* parent, Prompts& prompts, const WatermarkSource& start)
    : QDialog(parent), prompts_(prompts) {
    setWindowTitle("ウォーターマーク変更");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable; follows the shown fields
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(type_row());
    layout->addLayout(button_row());
    // Below the buttons: the fields of the chosen type.
    layout->addWidget(image_fields = image_group());
    layout->addWidget(text_fields = text_group());

    // Both kinds are filled whatever the starting kind, so switching shows the values that came
    // in.
    image_path_field->setText(qs(start.path));
    set_area_text(text_box, start.text);
    font_field->setText(qs(start.font_path));
    (start.kind == WatermarkKind::Text ? text_choice : image_choice)->setChecked(true);
    // Needed for an image start: the text button then stays off, emits no toggled signal, and
    // nothing else would hide the text fields.
    update_visibility();
    setModal(true);
    // The text box takes Return as a line break; anywhere else, entries included, it is OK.
    confirm_on_return(this, [this] { ok(); }, [this](const QWidget* focus) { return focus == text_box; });
}

QPushButton* WatermarkPickerDialog::button(const QString& text, void (WatermarkPickerDialog::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);  // Return is handled by the dialog as a whole
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

QLayout* WatermarkPickerDialog::type_row() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("種類:", this));
    auto* group = new QButtonGroup(this);
    image_choice = new QRadioButton("画像", this);
    text_choice = new QRadioButton("テキスト", this);
    for (QRadioButton* rb : {image_choice, text_choice}) {
        group->addButton(rb);
        row->addWidget(rb);
    }
    row->addStretch(1);
    // One connection is enough, since the group lets just one of the two buttons be on and every
    // switch between them toggles this one.
    connect(text_choice, &QRadioButton::toggled, this, &WatermarkPickerDialog::update_visibility);
    return row;
}

QLayout* WatermarkPickerDialog::button_row() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok_button = button("OK", &WatermarkPickerDialog::ok);
    cancel_button = button("キャンセル", &WatermarkPickerDialog::reject);
    for (QPushButton* b : {ok_button, cancel_button}) {
        b->setMinimumWidth(chars_width(12) + 8);
        row->addWidget(b);
    }
    return row;
}

QWidget* WatermarkPickerDialog::image_group() {
    auto* group = new QWidget(this);
    QGridLayout* grid = field_grid(group);
    grid->addWidget(new QLabel("画像ファイル:", group), 0, 0);
    grid->addWidget(image_path_field = path_entry(group), 0, 1);
    // button() makes the dialog the parent, but adding it to the grid moves it into the group, so
    // it hides together with the entry.
    grid->addWidget(image_button = button("選択", &WatermarkPickerDialog::pick_image), 0, 2);
    return group;
}

QWidget* WatermarkPickerDialog::text_group() {
    auto* group = new QWidget(this);
    QGridLayout* grid = field_grid(group);
    grid->addWidget(new QLabel("テキスト:", group), 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // Spans columns 1 and 2, ending above the font button of the next row.
    grid->addWidget(text_box = text_area(group, 40, 2), 0, 1, 1, 2);
    grid->addWidget(new QLabel("フォント:", group), 1, 0);
    grid->addWidget(font_field = path_entry(group), 1, 1);
    grid->addWidget(font_button = button("選択", &WatermarkPickerDialog::pick_font), 1, 2);
    return group;
}

// Only one group shows; what was typed into the other stays.
void WatermarkPickerDialog::update_visibility() {
    const bool text = text_choice->isChecked();
    image_fields->setVisible(!text);
    text_fields->setVisible(text);
}

void WatermarkPickerDialog::pick_image() {
    const QString chosen = prompts_.open_file(this, "ウォーターマーク画像を選択", IMAGE_FILTERS, {});
    // An empty answer keeps the path already entered.
    if (!chosen.isEmpty()) image_path_field->setText(chosen);
}

void WatermarkPickerDialog::pick_font() {
    const QString chosen = prompts_.open_file(this, "フォントファイルを選択", FONT_FILTERS, FONT_FOLDER);
    if (!chosen.isEmpty()) font_field->setText(chosen);
}

// All four values are handed back, those of the hidden group too, but only the chosen kind is
// checked. The font path is not checked for either kind.
void WatermarkPickerDialog::ok() {
    WatermarkSource picked;
    picked.kind = text_choice->isChecked() ? WatermarkKind::Text : WatermarkKind::Image;
    picked.path = image_path_field->text().toStdString();
    picked.text = area_text(text_box);
    picked.font_path = font_field->text().toStdString();
    if (picked.kind == WatermarkKind::Image && !names_something(picked.path)) {
        prompts_.error(this, "エラー", "画像ファイルを選択してください");
        return;
    }
    // Trimming serves the test only: a text of nothing but blanks is refused, while any other text
    // is kept with its outer blanks.
    if (picked.kind == WatermarkKind::Text && trim(picked.text).empty()) {
        prompts_.error(this, "エラー", "テキストを入力してください");
        return;
    }
    // Set before accept(), so a caller that sees the dialog accepted finds the result filled. The
    // early returns above leave it untouched.
    result = std::move(picked);
    accept();
}


}  // namespace orvane
