#pragma once

#include <QDialog>
#include <QPointF>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

#include "dialogs/placer/placement_editor.h"
#include "dialogs/placer/placement_result.h"
#include "dialogs/placer/timeline_frame.h"
#include "dialogs/placer/visible_pixels.h"
#include "imaging/image.h"
#include "settings/watermark_view.h"

class QComboBox;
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
class TileLayer;

// An image file, or an image in memory that the caller keeps while the
// dialog is being built.
using ImageInput = std::variant<std::filesystem::path, std::reference_wrapper<const Image>>;

// Shows the image scaled into MAX_W x MAX_H (less on a screen too low for
// that) with the watermark on it as the job will composite it, once or
// tiled. The user drags it (or the tiles' grid) into place, sizes it with the
// wheel (Ctrl: opacity; Shift: finer steps), nudges it with the arrow keys,
// styles it in the panel above, and closes with OK, スキップ, 戻る or a cancel;
// the caller runs exec() and reads `result` and `skipped`. The placement's
// state and rules are the editor's; this draws it and feeds it the input.
class PlacerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_W = 900;
    static constexpr int MAX_H = 600;
    static constexpr int REBUILD_DELAY_MS = 30;

    // Throws when the image or the watermark cannot be read. `settings`
    // null: nothing is written to the settings and no window position is
    // remembered.
    PlacerDialog(QWidget* parent, Prompts& prompts, const ImageInput& picture, const ImageInput& watermark,
                 const Placement& start, SettingsStore* settings = nullptr, bool allow_redo = false);

    // The closings.
    void ok();
    void redo_crop();
    void skip_watermark();
    void cancel();

    // Lets the user pick another watermark; with settings, they keep it at once.
    void change_watermark();

    // Builds the preview of the watermark now. Throws what the build throws.
    void rebuild_preview();
    // Builds it `delay_ms` after the last of a burst of requests.
    void schedule_rebuild(int delay_ms = REBUILD_DELAY_MS);
    // Puts the watermark's corner at `corner` of the shown picture, kept on it.
    void move_watermark(QPointF corner);

    const PlacementEditor& editor() const { return editor_; }
    // The watermark at its own resolution.
    const Image& watermark() const { return watermark_; }
    void set_watermark(Image watermark);

    PlacementResult result;
    bool skipped = false;  // closed with スキップ

    PreviewCanvas* canvas = nullptr;
    QGraphicsPixmapItem* watermark_item = nullptr;  // drawn at the editor's corner, untiled
    TileLayer* tile_layer = nullptr;                // the same pixmap at every tile, tiled
    StylePanel* panel = nullptr;
    QLabel* info_label = nullptr;
    QComboBox* timeline_choice = nullptr;  // what X's timeline would show
    QLabel* timeline_warning = nullptr;    // on a line of its own, kept while empty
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
    Image load_picture(const ImageInput& picture, QSize area);
    QVBoxLayout* build_layout(QWidget* hint);
    QLayout* build_info_row();
    QWidget* build_timeline_warning();
    QLayout* build_buttons();
    void show_timeline();
    void choose_timeline();
    QPushButton* button(const QString& text, int chars, void (PlacerDialog::*slot)());
    void watch_input();

    void rebuild_in_handler();

    bool on_canvas_mouse(QMouseEvent* event);
    void on_wheel(const QWheelEvent& event, QPointF about);
    bool on_arrow_key(const QKeyEvent& event);
    void draw_position();
    void update_info();
    void update_timeline_warning();

    void use_watermark(const WatermarkSource& source);

    Prompts& prompts_;
    SettingsStore* settings_;
    bool allow_redo_;
    PlacementEditor editor_;
    std::optional<TimelineFrame> timeline_;  // made with the canvas
    Image watermark_;
    VisiblePixels visible_;  // of the watermark as shown
    QTimer rebuild_timer_;
};

}  // namespace orvane
