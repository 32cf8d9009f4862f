/*
 * Checks that viewport, scene and display pixels coincide without an offset, and that converting
 * to a QImage keeps colour and alpha.
 */
#include <gtest/gtest.h>

#include "imaging/image.h"
#include "ui/preview_canvas.h"

using orvane::Image;
using orvane::PreviewCanvas;

TEST(PreviewCanvas, ViewportPixelsAreDisplayPixels) {
    const Image picture(300, 200, orvane::rgba(10, 20, 30, 128));
    PreviewCanvas canvas(nullptr, picture, {0.5, 300, 200});
    canvas.show();
    EXPECT_EQ(canvas.viewport()->size(), QSize(300, 200));
    EXPECT_EQ(canvas.mapToScene(QPoint(0, 0)), QPointF(0, 0));
    EXPECT_EQ(canvas.mapToScene(QPoint(299, 199)), QPointF(299, 199));
    // Dividing by the scale of 0.5 doubles both coordinates.
    EXPECT_EQ(canvas.to_image(QPointF(150, 100)), QPointF(300, 200));
    EXPECT_EQ(orvane::to_qimage(picture).pixelColor(5, 5), QColor(10, 20, 30, 128));
}
