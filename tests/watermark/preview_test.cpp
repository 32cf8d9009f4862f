/*
 * Checks that the placer's preview of a watermark agrees with the one the job builds. The job's
 * result from prepare_watermark is the reference: first for the predicted size, then for the
 * preview's pixels at scales 1.0 and 0.5, and below that for size and shape only. A single disc
 * mark serves all tests, since its transparent surroundings make outline and rotation matter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "imaging/kernels/resize.h"
#include "support/image_fixtures.h"
#include "watermark/geometry.h"
#include "watermark/preview.h"
#include "watermark/style.h"

namespace orvane {
namespace {

using testing::Box;
using testing::half_opaque_box;
using testing::same_pixels;

// A 400 x 200 mark: an opaque blue disc on transparency.
Image disc_mark() {
    Image img(400, 200, 0);
    // The radius of 90 around (200, 100) fills rows 11 to 189 and columns 111 to 289, so
    // transparency remains on every side.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if ((x - 200) * (x - 200) + (y - 100) * (y - 100) < 90 * 90) std::memcpy(img.at(x, y), "\x14\x28\xc8\xff", 4);
    return img;
}

WatermarkStyle styled(bool outline, int rotation, bool flip_h = false) {
    WatermarkStyle s;
    s.outline_enabled = outline;
    s.rotation_deg = rotation;
    s.flip_h = flip_h;
    return s;
}

TEST(PlacerPreviewGeometry, PreparedSizeIsWhatTheJobBuilds) {
    const Image mark = disc_mark();
    const struct {
        WatermarkStyle style;
        Size expected;  // 20 % of a 1000-pixel base: 200 x 100 before outline and turn
    } cases[] = {
        {styled(false, 0), {200, 100}},
        {styled(true, 0), {212, 112}},  // 3 % of 200: 6 pixels on every side
        {styled(false, 90), {100, 200}},
        {styled(true, 270, true), {112, 212}},
        {styled(false, 180, true), {200, 100}},
        {styled(true, 30), {0, 0}},  // a free angle: whatever the turned canvas is
        {styled(false, 45), {0, 0}},
    };
    for (const auto& c : cases) {
        // The size is computed from the mark's dimensions alone and must match the built image
        // exactly. With an outline and a turn of 270 degrees, 212 x 112 becomes 112 x 212.
        const Size size = prepared_size({400, 200}, 1000, 20, c.style);
        const Image built = prepare_watermark(mark, 1000, 20, c.style, 100);
        EXPECT_EQ(size, (Size{built.width(), built.height()})) << c.style.rotation_deg;
        // A zero width marks the free angles, where only the agreement of the two functions is
        // checked.
        if (c.expected.width) {
            EXPECT_EQ(size, c.expected) << c.style.rotation_deg;
        }
    }
}

TEST(PlacerPreviewBuild, DownToHalfSizeItIsTheJobsWatermarkReduced) {
    const Image mark = disc_mark();
    const WatermarkStyle style = styled(true, 30);
    const Image job = prepare_watermark(mark, 1800, 20, style, 70, true);

    EXPECT_TRUE(same_pixels(prepare_preview_watermark(mark, 1800, 20, style, 70, 1.0), job));
    // At half size the preview must equal the full-size job reduced by Lanczos, pixel for pixel,
    // so outline, turn and opacity have to come before the reduction.
    const Size half = display_size({job.width(), job.height()}, 0.5);
    EXPECT_TRUE(same_pixels(prepare_preview_watermark(mark, 1800, 20, style, 70, 0.5),
                            resize_lanczos(job, half.width, half.height)));
}

TEST(PlacerPreviewBuild, SmallerScalesKeepTheSizeAndTheShape) {
    const Image mark = disc_mark();
    // 50 % of 5000: 2500 x 1250; outline 75 px: 2650 x 1400; a quarter turn:
    // 1400 x 2650; at 0.18: 252 x 477.
    const Image quarter = prepare_preview_watermark(mark, 5000, 50, styled(true, 90), 100, 0.18);
    EXPECT_EQ(quarter.width(), 252);
    EXPECT_EQ(quarter.height(), 477);

    // At 0.18 the pixels may differ from the reduced job. The canvas size must still be exact, and
    // the boxes of half-opaque pixels may be off by one pixel.
    for (const WatermarkStyle& style : {styled(true, 30), styled(false, 0, true), styled(true, 200)}) {
        const Image job = prepare_watermark(mark, 5000, 50, style, 70, true);
        const Size shown = display_size({job.width(), job.height()}, 0.18);
        const Image reduced_job = resize_lanczos(job, shown.width, shown.height);
        const Image preview = prepare_preview_watermark(mark, 5000, 50, style, 70, 0.18);
        // Stops here on a mismatch, because boxes on canvases of different sizes cannot be
        // compared.
        ASSERT_EQ((Size{preview.width(), preview.height()}), shown) << style.rotation_deg;
        const Box a = half_opaque_box(preview), b = half_opaque_box(reduced_job);
        EXPECT_LE(std::abs(a.x - b.x), 1) << style.rotation_deg;
        EXPECT_LE(std::abs(a.y - b.y), 1) << style.rotation_deg;
        // Compares the right edges, and the next line the bottom ones, so a wrong width or height
        // shows even when the top-left corner fits.
        EXPECT_LE(std::abs(a.x + a.w - b.x - b.w), 1) << style.rotation_deg;
        EXPECT_LE(std::abs(a.y + a.h - b.y - b.h), 1) << style.rotation_deg;
    }
}

TEST(PlacerPreviewBuild, TinyWatermarksKeepOnePixel) {
    const Image mark = disc_mark();
    // 1 % of 60 pixels truncates to 0; a preview shows 1 x 1 instead of failing.
    const Image tiny = prepare_preview_watermark(mark, 60, 1, styled(false, 0), 100, 1.0);
    EXPECT_EQ((Size{tiny.width(), tiny.height()}), (Size{1, 1}));
}

}  // namespace
}  // namespace orvane
