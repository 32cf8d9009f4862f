/*
 * Checks the effects that treat a region of an image apart from the rest: a colour laid over the
 * surroundings, a blur of the surroundings, and a blur of the regions themselves. The first tests
 * cover what these rest on, a region drawn into a mask and the feathering that softens its edge.
 * The effects are then compared with results worked out another way, such as a blur of the whole
 * image or a mask feathered in full. Regions are given by two corner points that both belong to
 * them, so many checks sit on the last pixel inside and the first one outside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imaging/effects/region_effects.h"
#include "support/rounded_shape.h"
#include "imaging/effects/rounded_box.h"
#include "imaging/kernels/gaussian_blur.h"

namespace orvane {
namespace {

// 8 px squares in two colours, so that any blur changes the pixels.
Image checkers(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool dark = (x / 8 + y / 8) % 2;
            // Green carries the column, so a copy shifted by a whole number of squares would show
            // too.
            const uint8_t px[4] = {uint8_t(dark ? 20 : 230), uint8_t(x % 256), uint8_t(dark ? 200 : 40), 255};
            std::memcpy(img.at(x, y), px, 4);
        }
    return img;
}

bool same_pixel(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    return std::memcmp(a.at(ax, ay), b.at(bx, by), 4) == 0;
}

bool same_pixels(const Image& a, const Image& b) {
    // The sizes are compared first, as memcmp takes its length from a alone.
    return a.width() == b.width() && a.height() == b.height() && std::memcmp(a.data(), b.data(), a.byte_size()) == 0;
}

// Column range [first, last] of the filled pixels in one mask row, or {-1, -1}.
std::pair<int, int> filled(const Mask& m, int y) {
    // Only the two ends are kept, so a gap between them goes unnoticed.
    int first = -1, last = -1;
    for (int x = 0; x < m.w; ++x)
        if (m.at(x, y)) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

TEST(DrawRegion, FillsBothCornerPointsInclusive) {
    Mask m(200, 100, 0);
    draw_region(m, {10, 10, 110, 60}, 200);
    EXPECT_EQ(filled(m, 10), std::make_pair(10, 110));  // x1 - x0 + 1 columns
    EXPECT_EQ(filled(m, 60), std::make_pair(10, 110));
    EXPECT_EQ(filled(m, 9), std::make_pair(-1, -1));
    EXPECT_EQ(filled(m, 61), std::make_pair(-1, -1));
    EXPECT_EQ(m.at(50, 30), 200);
}

TEST(DrawRegion, CornerRadiusFollowsTheRegionsShortSide) {
    // Region (10, 10, 110, 60): short side 50.
    struct Case { double pct; int radius; } cases[] = {{8, 4}, {50, 25}, {1, 1}, {90, 25}};
    // The short side is the difference of the corner points, 50, although 51 rows are filled. 8 %
    // gives 4, 1 % gives 0.5 and is raised to 1, and 90 % is held to half the side, 25. The
    // reference box has exclusive ends, hence 111 and 61.
    for (const auto& c : cases) {
        Mask m(200, 100, 0);
        draw_region(m, {10, 10, 110, 60}, 255, c.pct);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(m.at(x, y) == 255, testing::in_rounded_box(x, y, 10, 10, 111, 61, c.radius)) << c.pct << ": " << x << "," << y;
    }
    EXPECT_EQ(corner_radius(600, 8), 48);
    // A radius above 0 % does not drop to nothing here, whereas rounding a whole image's corners
    // with the same numbers leaves them square.
    EXPECT_EQ(corner_radius(500, 0.1), 1);
    EXPECT_EQ(corner_radius(400, 60), 200);
}

TEST(DrawRegion, StadiumAtFiftyPercent) {
    Mask m(200, 100, 0);
    draw_region(m, {10, 10, 110, 60}, 255, 50);
    int left_column = 0;
    for (int y = 0; y < 100; ++y) left_column += m.at(10, y) != 0;
    // With a radius of 25 the first column's centres lie 24.5 from the arcs' centres, which leaves
    // a reach of 4.97 rows above 35 and below 36: rows 30 to 40.
    EXPECT_EQ(left_column, 11);  // the round end meets the left edge
    EXPECT_EQ(m.at(10, 35), 255);
    EXPECT_EQ(m.at(10, 29), 0);
}

TEST(DrawRegion, ClipsToTheMask) {
    Mask m(50, 40, 0);
    draw_region(m, {-20, -20, 30, 1000}, 9);
    draw_region(m, {45, 35, 300, 300}, 7);
    EXPECT_EQ(filled(m, 0), std::make_pair(0, 30));
    // Row 39 is touched by both regions, the first up to column 30 and the second from column 45,
    // so the range spans the gap between them.
    EXPECT_EQ(filled(m, 39), std::make_pair(0, 49));
    EXPECT_EQ(m.at(49, 39), 7);
    EXPECT_EQ(m.at(44, 36), 0);
    EXPECT_EQ(m.at(45, 34), 0);
}

TEST(Feather, SigmaIsTruncatedFractionOfShortSide) {
    // The fraction is cut, not rounded: 0.07 of 599 is 41.93 and gives 41, and 0.07 of 10 gives 0,
    // which means no feathering. A negative feather counts as 0.
    struct Case { int w, h; double feather; int sigma; } cases[] = {
        {1000, 600, 0.07, 42}, {1000, 600, 0.03, 18}, {1000, 599, 0.07, 41},
        {100, 10, 0.07, 0},    {1000, 600, 0, 0},     {1000, 600, -0.5, 0}};
    for (const auto& c : cases) EXPECT_EQ(feather_sigma(c.w, c.h, c.feather), c.sigma) << c.w << "x" << c.h;
}

TEST(Feather, MaskInsideOutsideAndAtTheEdge) {
    Mask m(1000, 600, 255);
    draw_region(m, {300, 200, 700, 400}, 0);
    const Mask f = feather_mask(std::move(m), 0.03);  // sigma 18
    // A straight edge blurred by a Gaussian follows its running integral. The argument is the
    // distance outside the edge in pixels: 0 gives half of 255, and 9.5, at column 290, gives
    // about 179.
    auto outside_share = [](double d) { return 255 * 0.5 * std::erfc(-d / (18 * std::sqrt(2.0))); };
    // The nearest edge is 100 pixels away, more than five sigmas, so nothing of the outside
    // reaches the middle.
    EXPECT_EQ(f.at(500, 300), 0);
    EXPECT_EQ(f.at(5, 5), 255);
    // Row 300 crosses the left edge (between columns 299 and 300) far from the others.
    for (int x : {270, 290, 299, 300, 310, 330})
        EXPECT_NEAR(f.at(x, 300), outside_share(299.5 - x), 2) << x;
}

TEST(Feather, OneSquareRegionMatchesTheFullMaskBlur) {
    // White at full strength over black shows the feathered mask in red.
    const Image black(300, 200, rgba(0, 0, 0));
    // The second region sticks out at the left and at the bottom, where clipping must not create
    // an edge to feather.
    for (const Rect r : {Rect{60, 50, 220, 140}, Rect{-30, 120, 150, 400}}) {
        Mask full(300, 200, 255);
        draw_region(full, r, 0);
        full = feather_mask(std::move(full), 0.07);
        const Image out = apply_soft_focus(black, r, 1.0, 0.07, "#ffffff");
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_NEAR(out.at(x, y)[0], full.at(x, y), 1) << x << "," << y;
    }
}

TEST(Feather, SmallImageKeepsAHardEdge) {
    const Image img(100, 10, rgba(0, 0, 0));
    const Image out = apply_soft_focus(img, {20, 2, 60, 7}, 1.0, 0.07, "#ffffff");
    // The short side of 10 gives sigma 0, so the step from 255 to 0 falls between two neighbouring
    // pixels.
    EXPECT_EQ(out.at(19, 4)[0], 255);
    EXPECT_EQ(out.at(20, 4)[0], 0);
    EXPECT_EQ(out.at(60, 7)[0], 0);
    EXPECT_EQ(out.at(61, 7)[0], 255);
}

TEST(SoftFocus, OpacityAndColour) {
    const Image img = checkers(120, 80);
    const Rect region{30, 20, 90, 60};
    EXPECT_TRUE(same_pixels(apply_soft_focus(img, region, 0.0, 0.07), img));

    struct Case { const char* color; double opacity; uint8_t r, g, b; } cases[] = {
        {"#ff0000", 1.0, 255, 0, 0}, {"not a colour", 1.0, 255, 255, 255}, {"#ffffff", 0.9, 255, 255, 255}};
    for (const auto& c : cases) {
        const Image out = apply_soft_focus(img, region, c.opacity, 0, c.color);
        const int a = int(255 * c.opacity);  // 0.9 gives 229
        for (auto [x, y] : {std::pair{0, 0}, std::pair{119, 79}, std::pair{29, 40}}) {
            const uint8_t* in = img.at(x, y);
            // Adding 127 before the division rounds to the nearest value. White at 229 over a red
            // of 230 gives (58395 + 5980 + 127) / 255, which is 252.
            const uint8_t want[4] = {uint8_t((c.r * a + in[0] * (255 - a) + 127) / 255),
                                     uint8_t((c.g * a + in[1] * (255 - a) + 127) / 255),
                                     uint8_t((c.b * a + in[2] * (255 - a) + 127) / 255), 255};
            EXPECT_EQ(0, std::memcmp(out.at(x, y), want, 4)) << c.color << " at " << x << "," << y;
        }
        // Both corner points belong to the region and stay as they were.
        EXPECT_TRUE(same_pixel(out, 30, 20, img, 30, 20)) << c.color;
        EXPECT_TRUE(same_pixel(out, 90, 60, img, 90, 60)) << c.color;
    }
}

TEST(SoftFocus, ColourOverTransparentPixelsTakesTheFadeAlpha) {
    const Image img(40, 30, rgba(10, 20, 30, 0));
    const Image out = apply_soft_focus(img, {10, 10, 20, 20}, 0.9, 0, "#102030");
    // The colour hidden under alpha 0 must not tint the result, so the fade colour comes out
    // unmixed, with 0.9 of 255 cut to 229 as its alpha.
    const uint8_t want[4] = {0x10, 0x20, 0x30, 229};
    EXPECT_EQ(0, std::memcmp(out.at(0, 0), want, 4));
    EXPECT_TRUE(same_pixel(out, 15, 15, img, 15, 15));
}

TEST(SoftFocusBlur, SharpInsideBlurredOutside) {
    const Image img = checkers(160, 120);
    const Image before = img.clone();
    const Image blurred = gaussian_blur(img, 4);
    const Image out = apply_soft_focus_blur(img, {40, 30, 120, 90}, 4, 0);
    EXPECT_TRUE(same_pixels(img, before));  // input untouched
    // Outside, the result equals a blur of the whole image, so pixels beside the region also take
    // in what lies within it.
    EXPECT_TRUE(same_pixel(out, 39, 50, blurred, 39, 50));
    EXPECT_TRUE(same_pixel(out, 40, 50, img, 40, 50));
    EXPECT_TRUE(same_pixel(out, 120, 90, img, 120, 90));
    EXPECT_TRUE(same_pixel(out, 121, 90, blurred, 121, 90));
    // A region over the whole image keeps the whole image, feathered or not.
    for (double feather : {0.0, 0.07})
        EXPECT_TRUE(same_pixels(apply_soft_focus_blur(img, {-5, -5, 500, 500}, 4, feather), img)) << feather;
}

TEST(BlurHide, OneRectOrAListOfIt) {
    const Image img = checkers(160, 120);
    const Rect r{20, 30, 100, 90};
    EXPECT_TRUE(same_pixels(apply_blur_hide(img, r, 5, 0.03, 10), apply_blur_hide(img, std::vector{r}, 5, 0.03, 10)));
    const Image untouched = apply_blur_hide(img, std::vector<Rect>{});
    EXPECT_TRUE(same_pixels(untouched, img));
    // An empty list still gives an image with a buffer of its own.
    EXPECT_NE(untouched.data(), img.data());
}

TEST(BlurHide, OverlapIsBlurredOnceAndEdgesClip) {
    const Image img = checkers(160, 120);
    const Image blurred = gaussian_blur(img, 5);
    const Image out = apply_blur_hide(img, {Rect{-40, -40, 60, 50}, Rect{30, 20, 100, 80}}, 5, 0);
    // The second and third points lie in both regions. Blurring one region after the other would
    // soften them twice, and they would no longer match the single blur.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{45, 35}, std::pair{60, 50}, std::pair{100, 80}})
        EXPECT_TRUE(same_pixel(out, x, y, blurred, x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{61, 10}, std::pair{101, 80}, std::pair{159, 119}})
        EXPECT_TRUE(same_pixel(out, x, y, img, x, y)) << x << "," << y;
    // The region covers the whole image, so the feather has no edge to soften and the blur is
    // complete up to the border.
    EXPECT_TRUE(same_pixels(apply_blur_hide(img, Rect{-1, -1, 160, 120}, 5, 0.03), blurred));
}

}  // namespace
}  // namespace orvane
