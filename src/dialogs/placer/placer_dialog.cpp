#include "dialogs/placer/placer_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/placer/style_panel.h"
#include "dialogs/placer/tile_layer.h"
#include "imaging/decode.h"
#include "imaging/display_copy.h"
#include "imaging/kernels/resize.h"
#include "imaging/truncate.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"
#include "settings/store.h"
#include "ui/dialog_position.h"
#include "ui/preview_canvas.h"
#include "ui/return_key.h"
#include "ui/screen_fit.h"
#include "ui/text_entry.h"
#include "watermark/geometry.h"

namespace orvane {
namespace {

constexpr int MARGIN = 8;           // around the dialog's content
constexpr int PADDING = 8;          // around the canvas

const char* const HINT =
    "ドラッグ=移動 / ホイール=サイズ / Shift+ホイール=微調整 / Ctrl+ホイール=不透明度 / 右クリック=OK";

Image load_watermark(const ImageInput& wm) {
    if (const auto* path = std::get_if<std::filesystem::path>(&wm)) return load_watermark_file(*path);
    return std::get<std::reference_wrapper<const Image>>(wm).get().clone();
}

}  // namespace

PlacerDialog::PlacerDialog(QWidget* parent, Prompts& prompts, const ImageInput& picture, const ImageInput& watermark,
                           const Placement& start, SettingsStore* settings, bool allow_redo)
    : QDialog(parent), prompts_(prompts), settings_(settings), allow_redo_(allow_redo), editor_(start) {
    setWindowTitle("位置決め — ドラッグで移動 / ホイールでサイズ変更");
    info_label = new QLabel(this);
    update_info();
    timeline_warning = new QLabel(this);
    panel = new StylePanel(this, editor_.style(), editor_.tiles(), editor_.tiled(), prompts_);
    QVBoxLayout* layout = build_layout(new QLabel(HINT, this));
    setLayout(layout);

    ensurePolished();  // measured in the style's fonts
    const Image display_copy = load_picture(picture, display_area(layout->sizeHint()));
    watermark_ = load_watermark(watermark);
    editor_.set_watermark({watermark_.width(), watermark_.height()});
    canvas = new PreviewCanvas(this, display_copy, editor_.fit());
    watermark_item = canvas->scene()->addPixmap(QPixmap());
    tile_layer = new TileLayer({editor_.fit().width, editor_.fit().height});
    canvas->scene()->addItem(tile_layer);
    timeline_.emplace(canvas->scene(), editor_.full(), editor_.fit());
    rebuild_preview();
    show_timeline();
    auto* canvas_area = new QHBoxLayout;
    canvas_area->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    canvas_area->addWidget(canvas, 0, Qt::AlignCenter);
    layout->insertLayout(1, canvas_area);

    rebuild_timer_.setSingleShot(true);
    connect(&rebuild_timer_, &QTimer::timeout, this, &PlacerDialog::rebuild_in_handler);
    connect(panel, &StylePanel::rebuild_now, this, &PlacerDialog::rebuild_in_handler);
    connect(panel, &StylePanel::rebuild_later, this, &PlacerDialog::schedule_rebuild);
    connect(panel, &StylePanel::change_watermark_clicked, this, &PlacerDialog::change_watermark);
    connect(panel, &StylePanel::tiling_toggled, this, [this](bool tiled) {
        editor_.set_tiled(tiled);
        draw_position();
    });
    connect(panel, &StylePanel::grid_changed, this, [this] { move_watermark(editor_.corner()); });

    setModal(true);
    confirm_on_return(this, [this] { ok(); });  // the rotation's spin box keeps it
    watch_input();
    restore_dialog_position(this, DialogPlace{settings_, key::PLACER_WINDOW_POS});
    keep_on_screen(this);
}

// The largest picture the dialog shows: MAX_W x MAX_H, or less where the
// screen its parent is on cannot hold that and the rest of the dialog
// (`rest`) with its frame: a 3:2 picture at 600 pixels high leaves a 768
// pixel high screen no room for the buttons.
QSize PlacerDialog::display_area(QSize rest) const {
    return largest_picture(this, {MAX_W, MAX_H}, {2 * (MARGIN + PADDING), rest.height() + 2 * PADDING});
}

// The display copy; the editor learns the picture's size and how it is shown.
Image PlacerDialog::load_picture(const ImageInput& picture, QSize area) {
    const auto* path = std::get_if<std::filesystem::path>(&picture);
    const Image* image = path ? nullptr : &std::get<std::reference_wrapper<const Image>>(picture).get();
    const Size full = path ? image_file_size(*path) : Size{image->width(), image->height()};
    const DisplayFit fit = display_fit(full.width, full.height, area.width(), area.height());
    editor_.show_on(full, fit);
    if (path) return load_display_copy(*path, area.width(), area.height());
    return fit.scale == 1.0 ? image->clone() : resize_lanczos(*image, fit.width, fit.height);
}

// Top to bottom: style panel, (the canvas, inserted once it exists), info
// line, hint line, buttons.
QVBoxLayout* PlacerDialog::build_layout(QWidget* hint) {
    auto* layout = new QVBoxLayout;
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable; follows its content
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addLayout(build_info_row());
    layout->addWidget(build_timeline_warning());
    layout->addWidget(hint);
    layout->addSpacing(MARGIN);
    layout->addLayout(build_buttons());
    return layout;
}

// The info line, and the choice of what X's timeline would show.
QLayout* PlacerDialog::build_info_row() {
    auto* row = new QHBoxLayout;
    row->addWidget(info_label, 1);
    row->addWidget(new QLabel("タイムライン表示", this));
    timeline_choice = new QComboBox(this);
    for (const x::LayoutName& n : x::LAYOUTS) timeline_choice->addItem(QString::fromUtf8(n.label.data(), int(n.label.size())));
    const std::string stored = settings_ && settings_->record() ? read_timeline_layout(*settings_->record()) : "";
    const x::TimelineLayout start = x::layout_of(stored);
    for (size_t i = 0; i < x::LAYOUTS.size(); ++i)
        if (x::LAYOUTS[i].layout == start) timeline_choice->setCurrentIndex(int(i));
    connect(timeline_choice, &QComboBox::currentIndexChanged, this, &PlacerDialog::choose_timeline);
    row->addWidget(timeline_choice);
    return row;
}

// The warning comes and goes while the mark is dragged: its line is there
// all the time and its text never widens the dialog, so that nothing under
// the pointer moves.
QWidget* PlacerDialog::build_timeline_warning() {
    timeline_warning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    timeline_warning->setFixedHeight(timeline_warning->fontMetrics().height());
    return timeline_warning;
}

void PlacerDialog::show_timeline() {
    timeline_->show(x::LAYOUTS.at(size_t(timeline_choice->currentIndex())).layout);
    update_timeline_warning();
}

// The choice is remembered at once, like a changed watermark.
void PlacerDialog::choose_timeline() {
    show_timeline();
    if (!settings_) return;
    try {
        settings_->update([&](Config& c) { c[key::X_TIMELINE_LAYOUT] = std::string(x::stored_name(timeline_->layout())); });
    } catch (const std::exception&) {
        // Kept in memory; the next save writes it.
    }
}

QLayout* PlacerDialog::build_buttons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (allow_redo_) row->addWidget(redo_button = button("戻る", 10, &PlacerDialog::redo_crop));
    row->addWidget(skip_button = button("スキップ", 12, &PlacerDialog::skip_watermark));
    row->addStretch(1);
    row->addWidget(ok_button = button("OK", 14, &PlacerDialog::ok));
    row->addWidget(cancel_button = button("キャンセル", 10, &PlacerDialog::cancel));
    ok_button->setDefault(true);
    return row;
}

QPushButton* PlacerDialog::button(const QString& text, int chars, void (PlacerDialog::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);  // Return is handled by the dialog as a whole
    button->setMinimumWidth(chars_width(chars) + 8);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

// The wheel and the arrow keys act wherever the pointer or the focus is, so
// every control passes them to the dialog first.
void PlacerDialog::watch_input() {
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// --- closing -----------------------------------------------------------------

void PlacerDialog::ok() {
    result = editor_.placement();
    accept();
}

void PlacerDialog::redo_crop() {
    result = RedoCrop{};
    accept();
}

void PlacerDialog::skip_watermark() {
    skipped = true;
    result = editor_.placement();
    accept();
}

void PlacerDialog::cancel() { reject(); }

// Every way of closing ends here: OK, スキップ, 戻る, キャンセル, Escape, the close box.
void PlacerDialog::done(int r) {
    rebuild_timer_.stop();
    save_dialog_position(this, DialogPlace{settings_, key::PLACER_WINDOW_POS});
    QDialog::done(r);
}


}  // namespace orvane
