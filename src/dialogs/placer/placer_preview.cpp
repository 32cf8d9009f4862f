// The watermark's preview: built through the job's own steps, debounced.
#include <QGraphicsPixmapItem>
#include <QGuiApplication>

#include <exception>

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/tile_layer.h"
#include "ui/preview_canvas.h"
#include "watermark/preview.h"

namespace orvane {
namespace {

// The busy cursor for as long as it lives, also when the build fails. An
// application-wide cursor, because the canvas under the pointer has a cursor
// of its own; the window system takes it at once, without pending events
// being run (they could start another rebuild inside this one).
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void PlacerDialog::rebuild_preview() {
    const BusyCursor busy;
    const Image shown = prepare_preview_watermark(watermark_, editor_.full().width, editor_.size_percent(),
                                                  editor_.style(), editor_.opacity(), editor_.fit().scale);
    editor_.shown_as({shown.width(), shown.height()});
    visible_ = VisiblePixels(shown);
    const QPixmap pixmap = QPixmap::fromImage(to_qimage(shown));
    watermark_item->setPixmap(pixmap);
    tile_layer->set_pixmap(pixmap);
    draw_position();
    Q_EMIT preview_rebuilt();
}

// A rebuild asked for by a control or the timer: a failure drops that event
// and leaves the previous preview; the dialog stays usable.
void PlacerDialog::rebuild_in_handler() {
    try {
        rebuild_preview();
    } catch (const std::exception&) {
    }
}

void PlacerDialog::schedule_rebuild(int delay_ms) { rebuild_timer_.start(delay_ms); }

void PlacerDialog::set_watermark(Image watermark) {
    watermark_ = std::move(watermark);
    editor_.set_watermark({watermark_.width(), watermark_.height()});
}

}  // namespace orvane
