#pragma once

#include <optional>
#include <vector>

#include <QColor>

#include "dialogs/crop/overlay_shapes.h"
#include "dialogs/crop/selection.h"

class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QImage;

namespace orvane {

// What one redraw puts over the picture.
struct OverlayLook {
    DisplayRect selection;  // normalized
    bool effect_mode = false;  // false: black outside the selection, no effect preview
    QColor outline;            // selection outline and handles
    std::optional<double> round_pct;  // rounding percentage while rounding is active
    std::vector<DisplayRect> stored;  // blur regions outlined below the selection
    std::optional<BorderPreview> border;
    QColor border_color;
};

// The canvas items of the crop dialog above its picture: the cover outside
// the selection, the outlines, the four handles, the frame preview and the
// effect preview. Every draw() replaces the previous items except the effect
// preview, which stays until it is replaced or cleared.
class CropOverlay {
public:
    CropOverlay(QGraphicsScene* scene, CanvasSize canvas) : scene_(scene), canvas_(canvas) {}
    CropOverlay(const CropOverlay&) = delete;
    CropOverlay& operator=(const CropOverlay&) = delete;

    void draw(const OverlayLook& look);

    void show_preview(const QImage& preview);
    void clear_preview();
    QGraphicsPixmapItem* preview() const { return preview_; }

    // The items of the last draw, each list in drawing order.
    const std::vector<QGraphicsItem*>& selection_items() const { return rect_items_; }
    const std::vector<QGraphicsItem*>& handles() const { return handles_; }
    const std::vector<QGraphicsItem*>& cover_items() const { return cover_; }
    const std::vector<QGraphicsItem*>& stored_items() const { return stored_; }
    const std::vector<QGraphicsItem*>& border_items() const { return border_; }

private:
    enum Layer { COVER, STORED, SELECTION, HANDLES, BORDER };
    void clear();
    void add(std::vector<QGraphicsItem*>& list, QGraphicsItem* item, Layer layer);
    void draw_cover(const OverlayLook& look);
    void draw_stored(const OverlayLook& look);
    void draw_selection(const OverlayLook& look);
    void draw_handles(const OverlayLook& look);
    void draw_border(const OverlayLook& look);

    QGraphicsScene* scene_;
    CanvasSize canvas_;
    bool effect_order_ = false;
    std::vector<QGraphicsItem*> rect_items_, handles_, cover_, stored_, border_;
    QGraphicsPixmapItem* preview_ = nullptr;
};

}  // namespace orvane
