// What the placement preview shows is where the job puts the watermark.
#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <cstring>

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/tile_layer.h"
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

// Tiled, every tile the preview shows lies where the job puts one, its edge
// tiles included: the pixels of either lie within one display pixel of the
// other's.
TEST(PlacerJobAgreement, TheJobsTilesLieWithinOneDisplayPixelOfThePreviews) {
    TempDir dir;
    FakeServices fake;
    const auto mark = dir / "mark.png";
    save_png(ring_and_bars(), mark, /*overwrite=*/true);
    const struct {
        int w, h;
        int rotation;
        TileGrid grid;
    } cases[] = {{1800, 1200, 0, {50, true}}, {3000, 1800, 30, {20, false}}, {3000, 1800, 135, {80, true}}};
    for (const auto& c : cases) {
        const auto photo = dir / "photo.png";
        save_png(Image(c.w, c.h, 0), photo, /*overwrite=*/true);
        WatermarkStyle style;
        style.rotation_deg = c.rotation;
        style.outline_enabled = true;
        PlacerDialog d(nullptr, fake, photo, mark, Placement{Anchor::Tile, 0.3, 0.2, 12, 70, style, c.grid});
        drag(d.canvas->viewport(), QPoint(400, 300), QPoint(267, 307));
        const DisplayFit fit = d.editor().fit();
        QImage drawn(fit.width, fit.height, QImage::Format_RGBA8888);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            QStyleOptionGraphicsItem everything;
            everything.exposedRect = d.tile_layer->boundingRect();
            d.tile_layer->paint(&painter, &everything, nullptr);
        }
        d.ok();

        Config cfg{{"wm_type", "image"}, {"watermark_path", mark.string()}, {"output_dir", (dir / "out").string()}};
        write_placement(cfg, std::get<Placement>(d.result));
        ASSERT_EQ(cfg["position"], "タイル");
        const JobOutcome outcome = run_job(photo, cfg, photo);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        const Image job = resize_lanczos(load_image(outcome.out_path), fit.width, fit.height);
        std::filesystem::remove(outcome.out_path);

        const Image preview = image_of(QPixmap::fromImage(drawn));
        // A pixel well inside a stroke of either (of the 70 % opacity's 178)
        // has at least a faint one of the other within a pixel: the edges'
        // anti-aliasing may differ, the places may not.
        const auto alpha = [](const Image& img, int x, int y) { return img.at(x, y)[3]; };
        const auto near = [&](const Image& img, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < fit.width && ny < fit.height && alpha(img, nx, ny) >= 64) return true;
                }
            return false;
        };
        int shown = 0, astray = 0;
        for (int y = 0; y < fit.height; ++y)
            for (int x = 0; x < fit.width; ++x) {
                shown += alpha(preview, x, y) >= 128;
                astray += (alpha(preview, x, y) >= 128 && !near(job, x, y)) + (alpha(job, x, y) >= 128 && !near(preview, x, y));
            }
        const std::string where = std::to_string(c.w) + " " + std::to_string(c.rotation);
        EXPECT_GT(shown, fit.width * fit.height / 20) << where;
        EXPECT_EQ(astray, 0) << where;
    }
}

}  // namespace
}  // namespace orvane
