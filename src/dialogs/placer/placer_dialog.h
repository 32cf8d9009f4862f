#pragma once

#include <QDialog>
#include <QPointF>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

#include "dialogs/placer/placement_result.h"
#include "imaging/image.h"
#include "settings/watermark_view.h"

class QGraphicsPixmapItem;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPushButton;
class QVBoxLayout;
class QWheelEvent;

namespace orvane {

class PreviewCanvas;
class Prompts;
class SettingsStore;
class StylePanel;

// An image file, or an image in memory that the caller keeps while the
// dialog is being built.
using ImageInput = std::variant<std::filesystem::path, std::reference_wrapper<const Image>>;

// Shows the image scaled into MAX_W x MAX_H (less on a screen too low for
// that) with the watermark on it as the job will composite it. The user drags it into place, sizes it with the
// wheel (Ctrl: opacity; Shift: finer steps), nudges it with the arrow keys,
// styles it in the panel above, and closes with OK, スキップ, 戻る or a cancel;
// the caller runs exec() and reads `result` and `wm_skip_once`.
class PlacerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_W = 900;
    static constexpr int MAX_H = 600;
    static constexpr double MIN_SIZE = 1.0;
    static constexpr double MAX_SIZE = 100.0;
    static constexpr int REBUILD_DELAY_MS = 30;

    // Throws when the image or the watermark cannot be read. `style_cfg` is
    // edited in place; null gives a default style. `cfg` null: nothing is
    // written to the settings and no window position is remembered.
    PlacerDialog(QWidget* master, Prompts& prompts, const ImageInput& sample_path, const ImageInput& wm_path,
                 double size_pct, double opacity, double x_ratio, double y_ratio,
                 WatermarkStyle* style_cfg = nullptr, SettingsStore* cfg = nullptr, bool allow_redo = false);

    // The closings. destroy() cancels.
    void ok();
    void redo_crop();
    void skip_watermark();
    void destroy();

    // Lets the user pick another watermark; with settings, they keep it at once.
    void change_watermark();

    // Builds the preview of the watermark now. Throws what the build throws.
    void rebuild_wm();
    // Builds it `delay_ms` after the last of a burst of requests.
    void schedule_rebuild(int delay_ms = REBUILD_DELAY_MS);

    WatermarkStyle& style_cfg() { return *style_; }

    PlacementResult result;
    bool wm_skip_once = false;  // closed with スキップ

    int base_w = 0, base_h = 0;  // the image, image pixels
    double scale = 1.0;          // display pixels per image pixel, at most 1
    int disp_w = 0, disp_h = 0;  // the displayed image
    Image wm_src;                // the watermark at its own resolution
    double size_pct = 0;         // watermark width, percent of base_w
    double opacity = 0;          // percent
    int wm_disp_w = 0, wm_disp_h = 0;  // the watermark on the canvas; projected between a size step and its rebuild

    PreviewCanvas* canvas = nullptr;
    QGraphicsPixmapItem* wm_id = nullptr;  // its position is the placement
    StylePanel* panel = nullptr;
    QLabel* info_label = nullptr;
    QPushButton* redo_button = nullptr;  // only when allowed
    QPushButton* skip_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;

Q_SIGNALS:
    // After each rebuild of the preview.
    void preview_rebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    QSize display_area(QSize rest) const;
    Image load_sample(const ImageInput& sample, QSize area);
    QVBoxLayout* build_layout(QWidget* hint);
    QLayout* build_buttons();
    QPushButton* button(const QString& text, int chars, void (PlacerDialog::*slot)());
    void watch_input();
    PlacementChoice placement() const;

    void rebuild_in_handler();
    Size projected_wm_disp_size() const;

    bool on_canvas_mouse(QMouseEvent* event);
    void on_press(QPointF p);
    void on_drag(QPointF p);
    void on_wheel(const QWheelEvent& event, QPointF anchor);
    void step_opacity(double step);
    void step_size(double step, QPointF anchor);
    bool on_arrow_key(const QKeyEvent& event);
    void nudge_wm(int dx, int dy);
    void move_wm(QPointF corner);
    void update_info();

    void use_watermark(const WatermarkSource& source);

    Prompts& prompts_;
    SettingsStore* cfg_;
    bool allow_redo_;
    WatermarkStyle own_style_;
    WatermarkStyle* style_;
    std::optional<QPointF> drag_;  // pointer minus corner while dragging
    QTimer rebuild_timer_;
};

}  // namespace orvane
