#include "dialogs/crop/crop_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/crop/aspect_ratios.h"
#include "dialogs/crop/crop_outcome.h"
#include "dialogs/crop/crop_params.h"
#include "dialogs/crop/effect_panel.h"
#include "dialogs/crop/image_mapping.h"
#include "settings/crop_view.h"
#include "settings/keys.h"
#include "settings/store.h"
#include "ui/dialog_position.h"
#include "ui/preview_canvas.h"
#include "ui/qt_text.h"
#include "ui/return_key.h"
#include "ui/screen_fit.h"
#include "ui/services.h"
#include "ui/style.h"

namespace orvane {
namespace {

constexpr int PREVIEW_DEBOUNCE_MS = 80;
constexpr int REFINE_POLL_MS = 10;
const char* const HINT = "矩形の中=移動 / 角=サイズ変更 / 外=新規範囲 / Shift=比率維持 / 右クリック=OK";

CropState initial_state(const SettingsStore* store) {
    return store && store->record() ? read_crop_state(*store->record()) : CropState{};
}

int char_width() { return QFontMetrics(QApplication::font()).horizontalAdvance('0'); }

// A row of the dialog, 8 px in from its sides.
QHBoxLayout* margined(int top, int bottom) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, top, 8, bottom);
    return row;
}

QHBoxLayout* row_with(QWidget* w, int top, int bottom, Qt::Alignment align = {}) {
    QHBoxLayout* row = margined(top, bottom);
    row->addWidget(w, 0, align);
    return row;
}

}  // namespace

CropDialog::CropDialog(QWidget* parent, const std::filesystem::path& image_path, SettingsStore* store,
                       Prompts& prompts, const CropStart& start)
    : CropDialog(parent, std::make_shared<const EncodedImage>(image_path), store, prompts, start) {}

// The file is read once: its size, the display copy and the full-size
// picture all come from the same bytes.
CropDialog::CropDialog(QWidget* parent, const std::shared_ptr<const EncodedImage>& file, SettingsStore* store,
                       Prompts& prompts, const CropStart& start)
    : QDialog(parent),
      prompts_(prompts),
      store_(store),
      size_(file->size()),
      editor_({1, 1}, {}) {
    setup_app_style(this);
    setWindowTitle(QString("トリミング — %1").arg(qs_path(file->path().filename())));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable; follows its content
    panel = new EffectPanel(this, initial_state(store), prompts, build_aspect_row(start.aspect));
    layout->addLayout(row_with(panel, 4, 4));
    layout->addLayout(build_button_row());
    layout->addLayout(row_with(new QLabel(HINT, this), 0, 4, Qt::AlignHCenter));
    build_canvas(file, layout);

    start_from(start);
    connect_controls();
    setModal(true);
    confirm_on_return(this, [this] { ok(); });
    ok_button->setFocus();
    update_params_visibility();
    restore_dialog_position(this, {store_, key::CROP_WINDOW_POS});
    keep_on_screen(this);
}

// The picture is shown at most MAX_W x MAX_H, less where the screen cannot
// hold that and the rest of the dialog with its frame. A picture whose
// display copy takes long is shown at once by a quick stand-in, and the
// display copy made from the full decode replaces it when it comes.
void CropDialog::build_canvas(const std::shared_ptr<const EncodedImage>& file, QVBoxLayout* layout) {
    constexpr int SIDE = 8, ABOVE_BELOW = 4;
    ensurePolished();  // measured in the style's fonts
    const QSize area = largest_picture(this, {MAX_W, MAX_H},
                                       {2 * SIDE, layout->sizeHint().height() + 2 * ABOVE_BELOW});
    fit_ = display_fit(size_.width, size_.height, area.width(), area.height());
    std::optional<Image> quick = quick_display_copy(*file, area.width(), area.height());
    quick_ = quick.has_value();
    source_.emplace(file, quick_ ? std::optional<Size>({area.width(), area.height()}) : std::nullopt);
    display_ = quick_ ? std::move(*quick) : load_display_copy(*file, area.width(), area.height());
    editor_ = SelectionEditor(shown_size(), whole_canvas(shown_size()));
    canvas = new PreviewCanvas(this, display_, fit_);
    canvas->viewport()->setCursor(Qt::CrossCursor);
    canvas->viewport()->setMouseTracking(true);
    overlay_.emplace(canvas->scene(), shown_size());
    layout->insertLayout(1, row_with(canvas, ABOVE_BELOW, ABOVE_BELOW, Qt::AlignHCenter));
}

void CropDialog::start_from(const CropStart& start) {
    for (const Rect& r : start.blur_rects)
        if (auto d = to_display_rect(r, fit_.scale, shown_size())) stored_blurs_.push_back(*d);
    if (start.rect) editor_.rect = to_display_rect(*start.rect, fit_.scale, shown_size()).value_or(editor_.rect);
    draw_rect();
}

void CropDialog::connect_controls() {
    preview_timer_.setSingleShot(true);
    preview_timer_.setInterval(PREVIEW_DEBOUNCE_MS);
    connect(&preview_timer_, &QTimer::timeout, this, &CropDialog::render_effect_preview);
    connect(&refine_timer_, &QTimer::timeout, this, &CropDialog::refine_picture);
    if (quick_) refine_timer_.start(REFINE_POLL_MS);
    editor_.on_new_range = [this](const DisplayRect& replaced) { store_blur_region(replaced); };
    connect(panel, &EffectPanel::mode_changed, this, &CropDialog::on_mode_change);
    connect(panel, &EffectPanel::effect_changed, this, &CropDialog::schedule_effect_preview);
    connect(panel, &EffectPanel::corners_changed, this, &CropDialog::draw_rect);  // a redraw schedules the preview
    connect(panel, &EffectPanel::remove_last_blur, this, &CropDialog::remove_last_blur);
    connect(panel, &EffectPanel::clear_blur_rects, this, &CropDialog::clear_blur_rects);
    // The canvas takes the pointer; the arrow keys nudge the selection wherever the focus is.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

QWidget* CropDialog::build_aspect_row(const std::optional<std::string>& initial) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    aspect_box = new QComboBox(row);
    for (const AspectPreset& p : ASPECT_RATIOS) aspect_box->addItem(p.label);
    aspect_box->setMinimumContentsLength(18);
    aspect_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    aspect_box->setCurrentText(initial && is_aspect_label(*initial) ? QString::fromStdString(*initial) : SOURCE_ASPECT);
    connect(aspect_box, &QComboBox::activated, this, &CropDialog::on_aspect_change);
    reset_button = new QPushButton("範囲リセット", row);
    reset_button->setAutoDefault(false);
    connect(reset_button, &QPushButton::clicked, this, &CropDialog::reset_rect);
    layout->addWidget(new QLabel("比率:", row));
    layout->addWidget(aspect_box);
    layout->addSpacing(4);
    layout->addWidget(reset_button);
    return row;
}

QLayout* CropDialog::build_button_row() {
    auto make = [this](const QString& text, void (CropDialog::*action)()) {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);  // Return is the dialog's
        button->setMinimumWidth(12 * char_width() + 8);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    selection_label = new QLabel(this);
    skip_button = make("スキップ", &CropDialog::skip);
    cancel_button = make("キャンセル", &CropDialog::reject);
    ok_button = make("OK", &CropDialog::ok);
    ok_button->setDefault(true);
    // The size of the selection sits between the buttons rather than on a
    // row of its own, to keep the dialog within a 768 px high screen.
    QHBoxLayout* row = margined(4, 4);
    row->addWidget(skip_button);
    row->addStretch(1);
    row->addWidget(selection_label);
    row->addStretch(1);
    row->addWidget(ok_button);
    row->addWidget(cancel_button);
    return row;
}

// --- the picture's refinement ---------------------------------------------------

// Only the picture changes: the canvas keeps its size and the selection,
// also one being dragged.
void CropDialog::refine_picture() {
    if (!source_->display_copy_ready()) return;
    refine_timer_.stop();
    try {
        display_ = source_->display_copy().clone();
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    quick_ = false;
    canvas->set_picture(display_);
    if (is_effect_mode(panel->state().mode)) schedule_effect_preview();
}

// Until the full decode has ended, a picture shown by its stand-in may still
// prove broken: whatever goes on with the file waits for the verdict.
bool CropDialog::picture_whole() {
    if (!quick_) return true;
    try {
        source_->get();
        return true;
    } catch (...) {
        fail(std::current_exception());
        return false;
    }
}

void CropDialog::fail(std::exception_ptr error) {
    failure = std::move(error);
    reject();
}

// --- closing ------------------------------------------------------------------

void CropDialog::ok() {
    if (!picture_whole()) return;
    const DisplayRect sel = selection();
    const Rect whole{0, 0, size_.width, size_.height};
    // A selection over the whole canvas is the whole picture, also where the
    // truncated display size would map back a row or column short.
    const Rect range = covers_canvas(sel, shown_size()) ? whole : to_image_rect(sel, fit_.scale, size_);
    if (range.x1 - range.x0 < 2 || range.y1 - range.y0 < 2) {
        prompts_.error(this, "エラー", "範囲が小さすぎます");
        return;
    }
    const CropState& state = panel->state();
    const bool full = range == whole;
    const std::vector<Rect> stored = to_image_rects(stored_blurs_, fit_.scale, size_);
    CropResult outcome = CropSkip{};
    if (!crop_changes_nothing(state, full, stored)) {  // only then the full-size picture is needed
        try {
            outcome = crop_outcome(source_->get(), state, range, full, stored);
        } catch (const std::exception& e) {
            // Nothing is kept: the dialog stays open for another try, a skip or a cancel.
            prompts_.error(this, "エラー", QString("画像を処理できませんでした\n%1").arg(QString::fromUtf8(e.what())));
            return;
        }
    }
    last_rect = range;
    last_aspect = aspect_box->currentText().toStdString();
    last_blur_rects = stored;
    if (store_) write_crop_state(store_->live(), state);
    result = std::move(outcome);
    accept();
}

void CropDialog::skip() {
    if (!picture_whole()) return;
    result = CropSkip{};
    accept();
}

void CropDialog::done(int code) {
    preview_timer_.stop();
    refine_timer_.stop();
    save_dialog_position(this, {store_, key::CROP_WINDOW_POS});
    QDialog::done(code);
}

// --- keys -----------------------------------------------------------------------

bool CropDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas->viewport()) return on_canvas_mouse(event) || QDialog::eventFilter(watched, event);
    // The open list of the combo box is a window of its own and keeps its keys.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const double step = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
        switch (key->key()) {
            case Qt::Key_Left: nudge_rect(-step, 0); return true;
            case Qt::Key_Right: nudge_rect(step, 0); return true;
            case Qt::Key_Up: nudge_rect(0, -step); return true;
            case Qt::Key_Down: nudge_rect(0, step); return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orvane
