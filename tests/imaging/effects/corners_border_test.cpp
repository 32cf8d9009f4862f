/*
 * Checks the rounding of an image's corners and the frame drawn inside or around it, pixel by
 * pixel. Sizes are given in percent of the short side, and the expected shapes come from a
 * separate test of whether a pixel lies in a rounded box. Images are moved into the effects and
 * handed back, so the address of the pixels shows whether a call with nothing to do left the
 * buffer alone. Where corners and frame are combined, the corners are rounded first and the frame
 * is given the same percentage, which is what makes their arcs fit together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imaging/effects/corners_border.h"
#include "support/rounded_shape.h"

namespace orvane {
namespace {

using testing::in_rounded_box;

// The three channels differ, so that swapped channels would show.
constexpr uint32_t GREY = rgba(90, 100, 110, 255);

// Compares with a 1 x 1 image of the colour, which leaves the byte order of a packed colour to
// Image; alpha counts as well.
bool pixel_is(const Image& img, int x, int y, uint32_t colour) {
    const Image one(1, 1, colour);
    return std::memcmp(img.at(x, y), one.data(), 4) == 0;
}

// First column in row y whose alpha is not 0, or -1.
int first_opaque(const Image& img, int y) {
    for (int x = 0; x < img.width(); ++x)
        if (img.at(x, y)[3]) return x;
    return -1;
}

TEST(RoundedCorners, NothingToDoReturnsTheSamePixels) {
    Image img(500, 600, GREY);
    const uint8_t* pixels = img.data();
    img = apply_rounded_corners(std::move(img), 0);
    EXPECT_EQ(img.data(), pixels);
    img = apply_rounded_corners(std::move(img), 0.1);  // 0.1 % of 500 truncates to radius 0
    EXPECT_EQ(img.data(), pixels);
    EXPECT_TRUE(pixel_is(img, 0, 0, GREY));
}

TEST(RoundedCorners, ArcsMeetTheSidesAtThePercentRadius) {
    // The radius is the percentage of the short side, cut to a whole number and held to half that
    // side: 30 % of 9 is 2.7 and gives 2, while 60 % of 400 gives 200 and not 240.
    const struct {
        int w, h;
        double pct;
        int radius;
    } cases[] = {{1000, 600, 8, 48}, {300, 200, 50, 100}, {400, 400, 50, 200}, {400, 400, 60, 200}, {31, 9, 30, 2}};
    for (const auto& c : cases) {
        const Image img = apply_rounded_corners(Image(c.w, c.h, GREY), c.pct);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(img.at(x, y)[3] != 0, in_rounded_box(x, y, 0, 0, c.w, c.h, c.radius))
                    << c.w << "x" << c.h << " at " << c.pct << " %: " << x << "," << y;
        EXPECT_TRUE(pixel_is(img, c.w / 2, c.h / 2, GREY));
        EXPECT_TRUE(pixel_is(img, 0, 0, rgba(90, 100, 110, 0)));  // only the alpha changes
    }
    // At half the short side the arcs still touch the sides: the first
    // column keeps 20 pixels around its middle.
    const Image half = apply_rounded_corners(Image(300, 200, GREY), 50);
    int opaque = 0;
    for (int y = 0; y < 200; ++y) opaque += half.at(0, y)[3] != 0;
    // The centres of the first column's pixels lie 99.5 from the arc's centre, where a radius of
    // 100 still reaches 9.99 up and down: rows 90 to 109.
    EXPECT_EQ(opaque, 20);
    EXPECT_EQ(first_opaque(half, 99), 0);
    EXPECT_EQ(first_opaque(half, 0), 90);
}

TEST(RoundedCorners, HalfTheShortSideMakesACircle) {
    const Image circle = apply_rounded_corners(Image(400, 400, GREY), 50);
    const Image capped = apply_rounded_corners(Image(400, 400, GREY), 60);
    EXPECT_EQ(0, std::memcmp(circle.data(), capped.data(), circle.byte_size()));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            // Distances are taken from pixel centres, hence the 0.5, and a centre right on the
            // circle counts as inside.
            const double dx = x + 0.5 - 200, dy = y + 0.5 - 200;
            ASSERT_EQ(circle.at(x, y)[3] != 0, dx * dx + dy * dy <= 200 * 200) << x << "," << y;
        }
}

TEST(Border, NothingToDoReturnsTheSamePixels) {
    Image img(30, 20, GREY);
    const uint8_t* pixels = img.data();
    // A width of 0 settles it: neither the corner percentage nor the outside placement may then
    // change or enlarge the image.
    img = apply_border(std::move(img), "#000000", 0, 10, true);
    EXPECT_EQ(img.data(), pixels);
    EXPECT_EQ(img.width(), 30);
}

TEST(Border, WidthColourAndSize) {
    // The frame is the expected thickness in pixels: 2 % of 600 is 12, and 0.1 % of 200 is only
    // 0.2 but is raised to 1. A colour that cannot be read gives white.
    struct Case {
        int w, h;
        double width_pct;
        const char* color;
        bool outset;
        int frame;
        uint32_t colour;
    } cases[] = {
        {1000, 600, 2, "#00ff00", false, 12, rgba(0, 255, 0)},
        {1000, 600, 2, "#00ff00", true, 12, rgba(0, 255, 0)},
        {300, 200, 0.1, "#123456", false, 1, rgba(0x12, 0x34, 0x56)},
        {300, 200, 0.1, "#123456", true, 1, rgba(0x12, 0x34, 0x56)},
        {50, 40, 10, "unreadable", false, 4, rgba(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const Image out = apply_border(Image(c.w, c.h, GREY), c.color, c.width_pct, 0, c.outset);
        // An outside frame adds its thickness on both sides, so 1000 x 600 becomes 1024 x 624; an
        // inside one covers the image's own edge.
        const int grow = c.outset ? 2 * c.frame : 0;
        ASSERT_EQ(out.width(), c.w + grow);
        ASSERT_EQ(out.height(), c.h + grow);
        const int mid_y = out.height() / 2, mid_x = out.width() / 2, f = c.frame;
        // Two opposite corners, then the frame's innermost pixels at the left and at the bottom.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{f - 1, mid_y}, std::pair{mid_x, out.height() - f},
                            std::pair{out.width() - 1, out.height() - 1}})
            EXPECT_TRUE(pixel_is(out, x, y, c.colour)) << c.w << " outset " << c.outset << " at " << x << "," << y;
        // One pixel further in the image must show unchanged, also at the frame's inner corner,
        // which is square without rounding.
        for (auto [x, y] : {std::pair{f, mid_y}, std::pair{mid_x, out.height() - f - 1}, std::pair{f, f}})
            EXPECT_TRUE(pixel_is(out, x, y, GREY)) << c.w << " outset " << c.outset << " at " << x << "," << y;
    }
}

TEST(Border, RoundedFrameRadii) {
    // 1000 x 600 at 8 %: the image's corner radius is 48; the 12 px frame
    // outside has an outer radius of 60 and an inner one of 48, concentric
    // with the corners of the image.
    const uint32_t RED = rgba(255, 0, 0);
    const Image out = apply_border(apply_rounded_corners(Image(1000, 600, GREY), 8), "#ff0000", 2, 8, true);
    ASSERT_EQ(out.width(), 1024);
    for (int y = 0; y < 624; ++y)
        for (int x = 0; x < 1024; ++x) {
            // The right and bottom bounds are exclusive: 12 to 1012 spans the image's 1000
            // columns. Both arcs are centred at 60, once as 0 + 60 and once as 12 + 48.
            const bool outer = in_rounded_box(x, y, 0, 0, 1024, 624, 60), inner = in_rounded_box(x, y, 12, 12, 1012, 612, 48);
            if (!outer) ASSERT_EQ(out.at(x, y)[3], 0) << x << "," << y;
            else ASSERT_TRUE(pixel_is(out, x, y, inner ? GREY : RED)) << x << "," << y;
        }

    // Inside, the frame's outer edge follows the 48 px corners of the image.
    const Image rounded = apply_rounded_corners(Image(1000, 600, GREY), 8);
    // Works on a clone, as the rounded image is still needed for comparison below.
    const Image in = apply_border(rounded.clone(), "#ff0000", 2, 8, false);
    for (int y = 0; y < 600; ++y) {
        ASSERT_EQ(first_opaque(in, y), first_opaque(rounded, y)) << y;
        for (int x = 0; x < 1000; ++x) {
            if (in.at(x, y)[3]) {
                // The frame's inner edge has a radius of 48 - 12 = 36, which keeps its thickness
                // even around the corner.
                ASSERT_TRUE(pixel_is(in, x, y, in_rounded_box(x, y, 12, 12, 988, 588, 36) ? GREY : RED)) << x << "," << y;
            }
        }
    }
}

TEST(Border, OutsideFrameKeepsSoftEdgesAsTheyWere) {
    Image img(3, 1);
    const uint8_t px[12] = {200, 200, 200, 128, 10, 20, 30, 0, 1, 2, 3, 255};
    std::memcpy(img.data(), px, sizeof px);
    // Half of a short side of 1 is raised to 1 px, so the result is 5 x 3 and each source pixel
    // sits one column and one row further on.
    const Image out = apply_border(std::move(img), "#000000", 50, 0, true);  // 1 px frame
    EXPECT_TRUE(pixel_is(out, 1, 1, rgba(200, 200, 200, 128)));  // not darkened, not thinned
    // Only the alpha is held to; the colour under a transparent pixel may be anything.
    EXPECT_EQ(out.at(2, 1)[3], 0);
    EXPECT_TRUE(pixel_is(out, 3, 1, rgba(1, 2, 3, 255)));
}

}  // namespace
}  // namespace orvane
