// What the placement preview shows is where the job puts the watermark.
#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>

#include <cmath>
#include <cstring>

#include "dialogs/placer/placer_dialog.h"
#include "imaging/decode.h"
#include "imaging/png/writer.h"
#include "imaging/kernels/resize.h"
#include "settings/watermark_view.h"
#include "ui/preview_canvas.h"
#include "support/fake_services.h"
#include "support/gui_input.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "job/job.h"

namespace orvane {
namespace {

using testing::Box;
using testing::half_opaque_box;

Image image_of(const QPixmap& pixmap) {
    const QImage q = pixmap.toImage().convertToFormat(QImage::Format_RGBA8888);
    Image img(q.width(), q.height());
    for (int y = 0; y < q.height(); ++y) std::memcpy(img.row(y), q.constScanLine(y), img.stride());
    return img;
}

// A 600 x 300 mark: an opaque ring, thick bars and transparency around them.
Image ring_and_bars() {
    Image img(600, 300, 0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x) {
            const double d = std::hypot(x - 150.0, y - 150.0);
            if ((d > 80 && d < 130) || (x > 320 && x < 580 && (y / 50) % 2 == 1)) std::memcpy(img.at(x, y), "\xe6\x3c\x28\xff", 4);
        }
    return img;
}

TEST(PlacerJobAgreement, TheJobsWatermarkLiesWithinOneDisplayPixelOfThePreview) {
    TempDir dir;
    FakeServices fake;
    const auto mark = dir / "mark.png";
    save_png(ring_and_bars(), mark, /*overwrite=*/true);
    const struct {
        int w, h;  // the photograph; scale 0.5 builds at full size, 0.3 at twice the display size
        int rotation;
        bool outline, flip_h;
    } cases[] = {{1800, 1200, 30, true, false}, {3000, 1800, 30, true, true}, {3000, 1800, 135, true, false}};
    for (const auto& c : cases) {
        // A transparent photograph: the job's alpha is the watermark's own.
        const auto photo = dir / "photo.png";
        save_png(Image(c.w, c.h, 0), photo, /*overwrite=*/true);
        WatermarkStyle style;
        style.rotation_deg = c.rotation;
        style.outline_enabled = c.outline;
        style.flip_h = c.flip_h;
        PlacerDialog d(nullptr, fake, photo, mark, Placement{Anchor::Custom, 0.3, 0.2, 30, 70, style, {}});
        const QPoint grip = d.watermark_item->pos().toPoint() + QPoint(10, 10);
        drag(d.canvas->viewport(), grip, grip + QPoint(-133, 7));
        const Image shown = image_of(d.watermark_item->pixmap());
        const QPointF at = d.watermark_item->pos();
        d.ok();
        const auto& placed = std::get<Placement>(d.result);

        Config cfg{{"wm_type", "image"},
                   {"watermark_path", mark.string()},
                   {"position", "カスタム"},
                   {"output_dir", (dir / "out").string()}};
        write_placement(cfg, placed);
        const JobOutcome outcome = run_job(photo, cfg, photo);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        const Image job = load_image(outcome.out_path);
        std::filesystem::remove(outcome.out_path);

        // Both seen at display size: the job's PNG reduced as the preview is.
        const Box preview = half_opaque_box(shown);
        const Box result = half_opaque_box(resize_lanczos(job, d.editor().fit().width, d.editor().fit().height));
        const std::string where = std::to_string(c.w) + " " + std::to_string(c.rotation);
        EXPECT_NEAR(at.x() + preview.x, result.x, 1.0) << where;
        EXPECT_NEAR(at.y() + preview.y, result.y, 1.0) << where;
        EXPECT_NEAR(at.x() + preview.x + preview.w, result.x + result.w, 1.0) << where;
        EXPECT_NEAR(at.y() + preview.y + preview.h, result.y + result.h, 1.0) << where;
    }
}

}  // namespace
}  // namespace orvane
