/*
 * Builds the settings form as three tabs above a button row, fills it from the record the dialog
 * was opened with, and keeps the rows in step with the choices made. Widgets come first, then
 * values, then the state of the rows, because loading and toggling touch fields and lists that the
 * tab builders fill. The opening record stays unchanged throughout: it supplies the first values
 * and lets an unedited text area give back exactly what was stored. The pickers change only what
 * the form shows, not the store.
 */
#include "dialogs/settings/settings_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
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

#include "ui/dialog_position.h"
#include "ui/color_swatch.h"
#include "ui/fitted_tabs.h"
#include "ui/qt_text.h"
#include "ui/return_key.h"
#include "ui/style.h"
#include "ui/text_entry.h"
#include "platform/base/paths.h"
#include "settings/config_values.h"
#include "settings/constants.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

const char* const WM_FILTERS =
    "画像 (推奨: 透過PNG) (*.png *.webp);;画像 (全形式) (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff);;All (*.*)";
const char* const FONT_FILTERS = "フォント (*.ttf *.otf *.ttc);;All (*.*)";
const char* const FONT_FOLDER = "C:/Windows/Fonts";

// The folder example is a raw string so that its backslashes stand as they are; the braces are
// plain text here and nothing is filled in.
const char* const TEMPLATE_HELP =
    "フォルダ: {YYYY} {MM} {DD} {YYYYMM} {YYYYMMDD}\n"
    R"(  例: D:\backup\{YYYYMM}  →  D:\backup\202605)"
    "\n"
    "ファイル名: {NAME} {EXT} {YYYY} {MM} {DD} {HH} {MIN} {SS} {YYYYMMDD} {HHMMSS} 等\n"
    "  例: {YYYYMMDD}_{NAME}.{EXT}  →  20260507_foo.jpg";


// For a home folder C:/Users/me this gives C:\Users\me\Pictures\watermarked on Windows. It only
// forms the path and creates no folder.
std::string default_output_dir() {
    return QDir::toNativeSeparators(QDir::home().filePath("Pictures/watermarked")).toStdString();
}

QLabel* hint_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this Qt would guess the format, and a hint that looked like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    set_named_style(label, "hint");
    return label;
}

QGridLayout* field_grid(QGroupBox* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // Spare width goes to the entry column, while labels and buttons keep their own size.
    grid->setColumnStretch(1, 1);
    return grid;
}

// The layout is installed on the page, so the tab builders can reach it again through
// page->layout() to add their closing spacer.
QVBoxLayout* page_layout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    return layout;
}

}  // namespace

// On a first start the store has no record and an empty object takes its place, so lookups fall
// back to their defaults. The store is held by reference and must outlive the dialog, while the
// services are copied.
SettingsDialog::SettingsDialog(QWidget* parent, SettingsStore& store, const AppServices& services,
                               PlaceOnSample place_on_sample)
    : QDialog(parent),
      initial_cfg_(store.record().value_or(Config::object())),
      store_(store),
      services_(services),
      place_on_sample_(std::move(place_on_sample)) {
    setup_app_style(this);
    setWindowTitle("設定");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable; follows its content
    auto* tabs = new FittedTabs(this);
    tabs->addTab(build_basic_tab(), "基本");
    tabs->addTab(build_behaviour_tab(), "動作");
    tabs->addTab(build_post_tab(), "投稿先");
    layout->addWidget(tabs);
    layout->addWidget(build_buttons());

    // Must follow the tab builders: it writes to their widgets, and checking a kind button runs
    // show_kind_rows() at once.
    set_initial_values();
    // Called outright because a stored kind that matches none of the three buttons checks nothing,
    // so no signal would hide the rows.
    show_kind_rows();
    // A new check box is already off, so loading a switched-off setting emits no signal; without
    // this call the filing fields would start enabled.
    show_filing_rows();
    setModal(true);
    confirm_on_return(this, [this] { ok(); });
    // Positioned last, because the rows shown decide the size that centring depends on.
    center_dialog_on_parent(this);
    keep_on_screen(this);
}

// The dialog is only the first parent: adding the button to a layout moves it to the widget that
// layout belongs to. The slot is still called on the dialog.
QPushButton* SettingsDialog::button(const QString& text, void (SettingsDialog::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);  // Return is handled by the dialog as a whole
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

// Grid rows: 0 holds the kind, 1 the image file, 2 and 3 the text and its font, 4 and 5 the output
// folder with its hint, 6 and 7 the preview button with its hint. Rows 1 to 3 come and go with the
// kind; the others stay.
QWidget* SettingsDialog::build_basic_tab() {
    auto* page = new QWidget;
    auto* box = new QGroupBox("ウォーターマーク・出力", page);
    page_layout(page)->addWidget(box);
    auto* grid = field_grid(box);

    grid->addWidget(new QLabel("ウォーターマーク種類", box), 0, 0);
    add_kind_buttons(grid, 0);

    auto* wm_label = new QLabel("画像ファイル", box);
    image_path_field = new QLineEdit(box);
    auto* wm_button = button("選択", &SettingsDialog::pick_watermark_image);
    grid->addWidget(wm_label, 1, 0);
    grid->addWidget(image_path_field, 1, 1);
    grid->addWidget(wm_button, 1, 2);
    // Label, entry and button are listed together so that show_kind_rows() can hide the whole row;
    // a widget added to this row must be added here too.
    image_row_ = {wm_label, image_path_field, wm_button};

    auto* text_label = new QLabel("テキスト", box);
    text_field = text_area(box, 40, 2);
    grid->addWidget(text_label, 2, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(text_field, 2, 1, 1, 2);

    auto* font_label = new QLabel("フォントファイル", box);
    font_field = new QLineEdit(box);
    auto* font_button = button("選択", &SettingsDialog::pick_font);
    grid->addWidget(font_label, 3, 0);
    grid->addWidget(font_field, 3, 1);
    grid->addWidget(font_button, 3, 2);
    text_rows_ = {text_label, text_field, font_label, font_field, font_button};

    grid->addWidget(new QLabel("出力フォルダ", box), 4, 0);
    output_field = new QLineEdit(box);
    grid->addWidget(output_field, 4, 1);
    grid->addWidget(button("選択", &SettingsDialog::pick_output_folder), 4, 2);
    grid->addWidget(hint_label("プレースホルダ使用可: {YYYY} {MM} {DD} {YYYYMM} {YYYYMMDD}", box), 5, 0, 1, 3);

    auto* placer_row = new QVBoxLayout;
    placer_row->setContentsMargins(0, 4, 0, 0);  // with the grid's spacing: 8 px above
    placer_row->addWidget(button("プレビューで配置（位置・サイズ・色・縁取り）", &SettingsDialog::open_placer));
    grid->addLayout(placer_row, 6, 0, 1, 3);
    grid->addWidget(hint_label("サンプル画像を使ってプレビューで詳細を調整できます", box), 7, 0, 1, 3);
    // Takes up spare height, so the box stays at the top of the page instead of stretching.
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

// Adds three exclusive buttons that share one handler, each passing its own kind name. The spoken
// label and the kind name are separate: only the name is kept in chosen_kind.
void SettingsDialog::add_kind_buttons(QGridLayout* grid, int row) {
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    auto* group = new QButtonGroup(this);
    auto add = [&](const char* label, const char* kind) {
        auto* button = new QRadioButton(label, this);
        group->addButton(button);
        kinds->addWidget(button);
        // The handler keeps the bare pointer, which stays valid because the callers below pass
        // string literals.
        connect(button, &QRadioButton::toggled, this, [this, kind](bool on) {
            // A switch toggles two buttons, one off and one on; only the one turned on sets the
            // kind.
            if (!on) return;
            chosen_kind = kind;
            show_kind_rows();
        });
        return button;
    };
    // These names must match the ones compared in set_initial_values(), show_kind_rows() and
    // open_placer(); the radio buttons are linked to the record by them alone.
    image_choice = add("画像", "image");
    text_choice = add("テキスト", "text");
    none_choice = add("なし", "none");
    kinds->addStretch(1);
    grid->addLayout(kinds, row, 1, 1, 2);
}

QWidget* SettingsDialog::build_behaviour_tab() {
    auto* page = new QWidget;
    QVBoxLayout* layout = page_layout(page);

    auto* drop_box = new QGroupBox("ドロップ時の挙動", page);
    auto* checks = new QVBoxLayout(drop_box);
    checks->setContentsMargins(6, 6, 6, 6);
    crop_check = new QCheckBox("ドロップ時にトリミング画面を表示する", drop_box);
    preview_check = new QCheckBox("ドロップ時にプレビューで位置調整する", drop_box);
    clipboard_check = new QCheckBox("処理後に画像をクリップボードへコピーする", drop_box);
    open_url_check = new QCheckBox("処理後にURLをブラウザで開く", drop_box);
    for (QCheckBox* check : {crop_check, preview_check, clipboard_check, open_url_check}) checks->addWidget(check);
    layout->addWidget(drop_box);
    layout->addWidget(hint_label("OFFにするとドロップから保存まで自動で進みます", page));

    layout->addSpacing(8);
    layout->addWidget(build_x_copy_box(page));

    layout->addSpacing(8);
    auto* orig_box = new QGroupBox("原本ファイルの整理", page);
    auto* grid = field_grid(orig_box);
    filing_check = new QCheckBox("処理後に原本（ドロップ元）を指定フォルダへ移動する", orig_box);
    // The slot takes no argument and reads the check box itself, so the constructor can call it as
    // well.
    connect(filing_check, &QCheckBox::toggled, this, &SettingsDialog::show_filing_rows);
    grid->addWidget(filing_check, 0, 0, 1, 3);
    auto* dir_label = new QLabel("移動先フォルダ", orig_box);
    filing_dir_field = new QLineEdit(orig_box);
    auto* dir_button = button("選択", &SettingsDialog::pick_filing_folder);
    grid->addWidget(dir_label, 1, 0);
    grid->addWidget(filing_dir_field, 1, 1);
    grid->addWidget(dir_button, 1, 2);
    auto* pattern_label = new QLabel("ファイル名", orig_box);
    filing_pattern_field = new QLineEdit(orig_box);
    grid->addWidget(pattern_label, 2, 0);
    grid->addWidget(filing_pattern_field, 2, 1, 1, 2);
    // The check box is left out on purpose of this list: it has to stay usable to turn the fields
    // back on.
    filing_widgets_ = {dir_label, filing_dir_field, dir_button, pattern_label, filing_pattern_field};
    layout->addWidget(orig_box);

    layout->addWidget(hint_label("同名ファイルは自動で連番を付与（コピーではなく移動なので元の場所からは消えます）", page));
    layout->addWidget(hint_label(TEMPLATE_HELP, page));
    layout->addStretch(1);
    return page;
}

// The copy for posting to X, and what its transparent parts become: X shows
// a PNG's on black or white by the viewer's theme, so they are laid on a
// colour unless a PNG copy keeps them (a JPEG always takes the colour).
QWidget* SettingsDialog::build_x_copy_box(QWidget* page) {
    auto* box = new QGroupBox("X 投稿用のコピー", page);
    auto* grid = field_grid(box);
    x_copy_check = new QCheckBox("X 用のコピー (_x) も保存する（長辺 4096px・5MB 以内）", box);
    // Spans four columns, since the row below holds a label, the swatch, a button and a check box.
    grid->addWidget(x_copy_check, 0, 0, 1, 4);
    grid->addWidget(new QLabel("透明部分の色", box), 1, 0);
    x_background_swatch = new ColorSwatch(box, 6);
    // The swatch opens the same colour picker as the button beside it.
    connect(x_background_swatch, &ColorSwatch::clicked, this, &SettingsDialog::pick_x_background);
    grid->addWidget(x_background_swatch, 1, 1, Qt::AlignLeft);
    grid->addWidget(button("選択", &SettingsDialog::pick_x_background), 1, 2);
    x_transparent_check = new QCheckBox("透過のまま", box);
    x_transparent_check->setToolTip("PNG のコピーは透明部分をそのまま残します（JPEG は上の色を敷きます）");
    grid->addWidget(x_transparent_check, 1, 3);
    return box;
}

// The swatch itself holds the current colour: it is read here as the starting choice and
// overwritten with the new one. An empty answer keeps the old colour.
void SettingsDialog::pick_x_background() {
    const QString chosen = services_.prompts.choose_color(this, "透明部分の色", x_background_swatch->color());
    if (!chosen.isEmpty()) x_background_swatch->set_color(chosen);
}

QWidget* SettingsDialog::build_post_tab() {
    auto* page = new QWidget;
    auto* box = new QGroupBox("投稿先URLと初期テキスト", page);
    page_layout(page)->addWidget(box);
    auto* grid = field_grid(box);

    grid->addWidget(new QLabel("開くURL", box), 0, 0);
    post_url_field = new QLineEdit(box);
    grid->addWidget(post_url_field, 0, 1);
    grid->addWidget(button("接続テスト", &SettingsDialog::test_url), 0, 2);
    // Starts without text, below the URL entry and its test button.
    url_check_line = new QLabel(box);
    grid->addWidget(url_check_line, 1, 1, 1, 2);

    grid->addWidget(new QLabel("X初期テキスト\n(任意・改行可)", box), 2, 0, Qt::AlignTop | Qt::AlignLeft);
    post_text_field = text_area(box, 42, 5);
    grid->addWidget(post_text_field, 2, 1, 1, 2);
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

QWidget* SettingsDialog::build_buttons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // Both calls to button() run before the loop variable of the same name comes into scope, so
    // they reach the member function.
    for (QPushButton* button : {button("OK", &SettingsDialog::ok), button("キャンセル", &SettingsDialog::reject)}) {
        button->setMinimumWidth(chars_width(12) + 8);
        layout->addWidget(button);
    }
    return row;
}

// Each text value falls back to its own default when string_or() finds nothing usable, so a first
// start with an empty record still fills the form.
void SettingsDialog::set_initial_values() {
    const Config& c = initial_cfg_;
    // Set directly and not left to the buttons, so a stored name that fits none of them is kept.
    // With "text" stored, only text_choice changes state, and its handler sets the same kind again
    // and shows the text rows.
    chosen_kind = qs(string_or(c, key::WM_TYPE, std::string(defaults::WM_TYPE)));
    image_choice->setChecked(chosen_kind == "image");
    text_choice->setChecked(chosen_kind == "text");
    none_choice->setChecked(chosen_kind == "none");

    image_path_field->setText(qs(string_or(c, key::WATERMARK_PATH, "")));
    // area_value() tells an edit by the document's modified flag, so loading the stored text must
    // leave that flag clear.
    set_area_text(text_field, string_or(c, key::WM_TEXT, ""));
    font_field->setText(qs(string_or(c, key::WM_FONT_PATH, "")));
    // Kept in a variable because the default folder for originals below is built from it.
    const std::string output_dir = string_or(c, key::OUTPUT_DIR, default_output_dir());
    output_field->setText(qs(output_dir));

    const DropSwitches switches = read_drop_switches(c);
    crop_check->setChecked(switches.crop_on_drop);
    preview_check->setChecked(switches.preview_on_drop);
    clipboard_check->setChecked(switches.copy_to_clipboard);
    open_url_check->setChecked(switches.open_url_on_done);
    filing_check->setChecked(read_filing_settings(c).enabled);
    const XCopySettings x_copy = read_x_copy_settings(c);
    x_copy_check->setChecked(x_copy.enabled);
    x_background_swatch->set_color(qs(x_copy.background));
    x_transparent_check->setChecked(x_copy.png_transparent);
    // Used only when no folder for originals is stored. An output folder D:\backup\{YYYYMM} gives
    // the folder originals inside it, with the placeholder carried along unfilled.
    const fs::path originals = platform::path_from_utf8(output_dir) / "originals";
    filing_dir_field->setText(qs(string_or(c, key::ORIGINAL_DIR, platform::utf8_of(originals))));
    filing_pattern_field->setText(qs(string_or(c, key::ORIGINAL_FILENAME_PATTERN, std::string(defaults::ORIGINAL_PATTERN))));
    post_url_field->setText(qs(string_or(c, key::POST_URL, std::string(defaults::POST_URL))));
    set_area_text(post_text_field, string_or(c, key::DEFAULT_TWEET, ""));
}

// The two lists are never shown together, and a kind other than image or text hides both. Hidden
// fields keep their contents.
void SettingsDialog::show_kind_rows() {
    const bool image = chosen_kind == "image";
    const bool text = chosen_kind == "text";
    for (QWidget* w : image_row_) w->setVisible(image);
    for (QWidget* w : text_rows_) w->setVisible(text);
}

// The fields are greyed out, not hidden, so the paths stay readable while filing is off.
void SettingsDialog::show_filing_rows() {
    const bool on = filing_check->isChecked();
    for (QWidget* w : filing_widgets_) w->setEnabled(on);
}

std::string SettingsDialog::entered_text() const { return area_text(text_field); }

// Until the user edits an area, OK keeps exactly what was stored (its line
// breaks may be CR LF or U+2028, which the area shows as LF).
Config SettingsDialog::area_value(const QPlainTextEdit* area, const char* key) const {
    // Both conditions are needed: a key missing from the opening record has no stored value to
    // return, so even an untouched area then yields its current text. A stored "a", CR LF, "b"
    // comes back with its CR LF until the user edits the area; after that the area's own text is
    // returned.
    if (auto it = initial_cfg_.find(key); it != initial_cfg_.end() && !area->document()->isModified()) return *it;
    return area_text(area);
}

// Uses the exists() form that reports through an error code, so a path that cannot be queried
// counts as missing instead of throwing.
bool SettingsDialog::image_path_exists() const {
    const std::string path = image_path_field->text().toStdString();
    std::error_code ec;
    return !path.empty() && fs::exists(platform::path_from_utf8(path), ec);
}


// --- pickers -----------------------------------------------------------------

void SettingsDialog::pick_into(QLineEdit* field, const QString& chosen) {
    // The common end of the path pickers: an empty answer leaves the field as it was.
    if (!chosen.isEmpty()) field->setText(chosen);
}

void SettingsDialog::pick_watermark_image() {
    pick_into(image_path_field, services_.prompts.open_file(this, "ウォーターマーク画像を選択", WM_FILTERS, {}));
}

void SettingsDialog::pick_font() {
    pick_into(font_field,
               services_.prompts.open_file(this, "フォントファイルを選択 (.ttf, .otf, .ttc)", FONT_FILTERS, FONT_FOLDER));
}

// The chosen folder replaces the whole entry, so placeholders typed there before have to be
// entered again.
void SettingsDialog::pick_output_folder() { pick_into(output_field, services_.prompts.choose_folder(this, {})); }

void SettingsDialog::pick_filing_folder() {
    pick_into(filing_dir_field, services_.prompts.choose_folder(this, "原本ファイルの移動先フォルダを選択"));
}

}  // namespace orvane
