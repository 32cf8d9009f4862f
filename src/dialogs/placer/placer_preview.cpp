// The watermark's preview: built through the job's own steps, debounced.
#include <QGraphicsPixmapItem>
#include <QGuiApplication>

#include <exception>

#include "dialogs/placer/placer_dialog.h"
#include "ui/preview_canvas.h"
#include "watermark/geometry.h"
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

void PlacerDialog::rebuild_wm() {
    const BusyCursor busy;
    const Image shown = prepare_preview_watermark(wm_src, base_w, size_pct, *style_, opacity, scale);
    wm_disp_w = shown.width();
    wm_disp_h = shown.height();
    wm_id->setPixmap(QPixmap::fromImage(to_qimage(shown)));
    move_wm(wm_id->pos());
    Q_EMIT preview_rebuilt();
}

// A rebuild asked for by a control or the timer: a failure drops that event
// and leaves the previous preview; the dialog stays usable.
void PlacerDialog::rebuild_in_handler() {
    try {
        rebuild_wm();
    } catch (const std::exception&) {
    }
}

void PlacerDialog::schedule_rebuild(int delay_ms) { rebuild_timer_.start(delay_ms); }

// The size the next rebuild will give, rotation left out; no pixels built.
Size PlacerDialog::projected_wm_disp_size() const {
    const Size scaled = scaled_watermark_size({wm_src.width(), wm_src.height()}, base_w, size_pct, true);
    return display_size(outlined_size(scaled, *style_), scale);
}

}  // namespace orvane
