#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "dialogs/crop/background_decode.h"
#include "dialogs/crop/crop_overlay.h"
#include "dialogs/crop/crop_result.h"
#include "dialogs/crop/selection_editor.h"
#include "imaging/display_copy.h"
#include "imaging/image.h"
#include "imaging/rect.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class EffectPanel;
class PreviewCanvas;
class Prompts;
class SettingsStore;

// Where an earlier OK on the same file left off, to start from again.
struct CropStart {
    std::optional<Rect> rect;           // image pixels
    std::optional<std::string> aspect;  // a preset label
    std::vector<Rect> blur_rects;       // image pixels
};

// Trims the dropped picture, or places a soft focus or blur-hide effect on
// it, with optional rounded corners and a frame. The caller runs exec() and
// then reads `result` and, after an OK, the last_ fields.
class CropDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_W = 900;  // largest display size
    static constexpr int MAX_H = 600;

    // `store` holds the settings the dialog starts from, takes its parameters
    // at OK and its place on every close; null: defaults, nothing written.
    // Throws when the picture cannot be read.
    CropDialog(QWidget* parent, const std::filesystem::path& image_path, SettingsStore* store, Prompts& prompts,
               const CropStart& start = {});

    void ok();
    void skip();
    void reset_rect();
    // Renders the effect preview now rather than when changes have paused.
    void render_effect_preview();
    bool preview_pending() const { return preview_timer_.isActive(); }

    // The selection, normalized, in display pixels.
    DisplayRect selection() const { return editor_.normalized(); }
    const CropOverlay& overlay() const { return *overlay_; }

    CropResult result;
    // Set where the picture proved unreadable after the dialog opened on a
    // quick stand-in of it: the dialog has closed itself, and the caller
    // reports this as it reports a constructor that throws.
    std::exception_ptr failure;
    std::optional<Rect> last_rect;  // image pixels; x1, y1 one past the last column and row
    std::optional<std::string> last_aspect;
    std::vector<Rect> last_blur_rects;

    CanvasSize shown_size() const { return {fit_.width, fit_.height}; }
    double display_scale() const { return fit_.scale; }  // display pixels per image pixel
    const std::vector<DisplayRect>& stored_blurs() const { return stored_blurs_; }
    // The canvas shows a quick stand-in until the display copy made from the
    // full decode takes its place, at the same size.
    bool showing_quick_copy() const { return quick_; }

    EffectPanel* panel = nullptr;
    QComboBox* aspect_box = nullptr;
    PreviewCanvas* canvas = nullptr;
    QLabel* selection_label = nullptr;  // the selection's size in image pixels
    QPushButton* reset_button = nullptr;
    QPushButton* skip_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way of closing ends here: the dialog's place is saved first.
    void done(int code) override;

private:
    CropDialog(QWidget* parent, const std::shared_ptr<const EncodedImage>& file, SettingsStore* store, Prompts& prompts,
               const CropStart& start);
    QWidget* build_aspect_row(const std::optional<std::string>& initial);
    QLayout* build_button_row();
    void build_canvas(const std::shared_ptr<const EncodedImage>& file, QVBoxLayout* layout);
    void refine_picture();
    bool picture_whole();
    void fail(std::exception_ptr error);
    void start_from(const CropStart& start);
    void connect_controls();
    bool on_canvas_mouse(QEvent* event);
    void on_hover(QPointF p);
    void on_release();
    void nudge_rect(double dx, double dy);
    void on_aspect_change();
    std::optional<Ratio> aspect() const;
    void draw_rect();
    void update_label();
    void on_mode_change();
    void update_params_visibility();
    void update_multi_count();
    void store_blur_region(const DisplayRect& replaced);
    void remove_last_blur();
    void clear_blur_rects();
    void schedule_effect_preview();

    Prompts& prompts_;
    SettingsStore* store_;
    Size size_;        // of the upright picture
    DisplayFit fit_;   // how it is shown
    Image display_;    // the display copy, made once (after its quick stand-in)
    bool quick_ = false;
    std::optional<BackgroundDecode> source_;  // the full-size picture, needed at OK; started with the canvas
    SelectionEditor editor_;
    std::vector<DisplayRect> stored_blurs_;  // the blur regions kept besides the selection, oldest first
    std::optional<CropOverlay> overlay_;  // made with the canvas
    QTimer preview_timer_;
    QTimer refine_timer_;  // looks for the display copy while the stand-in shows
};

}  // namespace orvane
