/*
 * Gives tests a placement dialog over a fixed picture and mark, with fake services behind it. The
 * fixture owns the services and both images and passes the images on as references, so a dialog
 * from open() should not outlive the fixture. Tests open a dialog, read where its watermark item
 * stands and count its rebuild signals.
 */
#pragma once

#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>
#include <QSignalSpy>

#include <memory>

#include "dialogs/placer/placer_dialog.h"
#include "imaging/image.h"
#include "support/fake_services.h"

// Placement dialogs on an 1800 x 1200 picture (shown at 900 x 600, scale
// 0.5) with a 400 x 200 watermark whose right half is transparent.
struct PlacerTest : ::testing::Test {
    FakeServices fake;
    orvane::Image sample{1800, 1200, orvane::rgba(200, 200, 200)};
    orvane::Image mark = half_transparent_mark(400, 200);

    static orvane::Image half_transparent_mark(int w, int h) {
        orvane::Image img(w, h, orvane::rgba(20, 40, 200));
        // Clears only the alpha: at 400 wide, columns 200 to 399 keep their colour but become
        // transparent.
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x) img.at(x, y)[3] = 0;
        return img;
    }

    std::unique_ptr<orvane::PlacerDialog> open(double size_percent, double opacity = 100, double x_ratio = 0,
                                               double y_ratio = 0, const orvane::WatermarkStyle* style = nullptr,
                                               orvane::SettingsStore* store = nullptr, bool allow_redo = false) {
        // Every dialog starts with a Custom anchor and the given ratios; a null `style` means a
        // default WatermarkStyle.
        const orvane::Placement start{orvane::Anchor::Custom, x_ratio, y_ratio, size_percent, opacity,
                                      style ? *style : orvane::WatermarkStyle{}, {}};
        return std::make_unique<orvane::PlacerDialog>(nullptr, fake, std::cref(sample), std::cref(mark), start, store,
                                                      allow_redo);
    }

    static QPointF corner(const orvane::PlacerDialog& d) { return d.watermark_item->pos(); }
};

// Counts the dialog's preview rebuilds from now on.
inline std::unique_ptr<QSignalSpy> count_rebuilds(orvane::PlacerDialog& d) {
    // A spy sees only signals emitted after it is made, so rebuilds during the dialog's
    // construction are not counted.
    return std::make_unique<QSignalSpy>(&d, &orvane::PlacerDialog::preview_rebuilt);
}
