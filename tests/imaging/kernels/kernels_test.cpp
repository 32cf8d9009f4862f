/*
 * Checks the resizing, box reduction, maximum filter, turning and compositing kernels on small
 * pictures built in memory. Where a simple slow version is practical, as for box means and window
 * maxima, a brute-force function computes the expected result from the same input. Elsewhere the
 * expectations are worked figures, or properties such as a solid colour staying exact. Lanczos
 * bands are compared with the whole resize instead, so those tests rest on resize_lanczos itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/max_filter.h"
#include "imaging/kernels/resize.h"
#include "imaging/kernels/rotate.h"
#include "support/image_fixtures.h"

namespace orvane {
using orvane::testing::layout;

namespace {

using testing::pixel;

// The seed alone decides the bytes, so a case repeats exactly. Passing 1 as min_alpha leaves no
// pixel wholly clear, so no colour is hidden under a weight of zero.
Image random_image(int w, int h, unsigned seed, int min_alpha = 0) {
    std::mt19937 rng(seed);
    Image img(w, h);
    for (size_t i = 0; i < img.byte_size(); ++i) img.data()[i] = uint8_t(rng());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y)[3] = uint8_t(std::max<int>(min_alpha, img.at(x, y)[3]));
    return img;
}

// Source size, then target size. The box reduction test borrows the type: there dw is the factor
// and dh stays unused at 0.
struct ResizeCase {
    int sw, sh, dw, dh;
};

TEST(ResizeLanczos, SolidColoursStayExact) {
    // Covers shrinking, enlarging, a single source pixel, a single target pixel and no change.
    // Only the first element names its type, which settles the list's type for the bare braces
    // after it. The equality is exact, so neither rounding of the weights nor the weighting by
    // alpha 77 may shift a level.
    for (const ResizeCase c : {ResizeCase{40, 30, 13, 7}, {13, 7, 40, 30}, {1, 1, 9, 4}, {300, 20, 1, 1}, {5, 5, 5, 5}})
        for (uint32_t colour : {rgba(10, 200, 30), rgba(250, 5, 128, 77)}) {
            const Image out = resize_lanczos(Image(c.sw, c.sh, colour), c.dw, c.dh);
            ASSERT_EQ(out.width(), c.dw);
            ASSERT_EQ(out.height(), c.dh);
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < c.dw; ++x) ASSERT_EQ(pixel(out, x, y), colour) << c.sw << "->" << c.dw;
        }
}

TEST(ResizeLanczos, SameSizeGivesTheSamePixels) {
    // At equal size the pixel centres coincide, and a Lanczos filter is one at distance zero and
    // zero at every other whole distance, so each pixel sees only itself.
    const Image src = random_image(31, 17, 7, 1);
    EXPECT_TRUE(testing::same_pixels(resize_lanczos(src, 31, 17), src));
}

TEST(ResizeLanczos, TransparentSurroundingsLeaveNoDarkFringe) {
    Image src(64, 64, rgba(0, 0, 0, 0));
    // The count of 4 matters: the literal contains zero bytes, which copying it as a C string
    // would stop at.
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) std::copy_n("\xff\x00\x00\xff", 4, src.at(x, y));
    for (const auto& [w, h] : {std::pair{21, 21}, {150, 150}, {64, 23}}) {
        const Image out = resize_lanczos(src, w, h);
        int visible = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (out.at(x, y)[3] > 0) {
                    ++visible;
                    // One level of rounding is allowed in red. Black mixed in from the clear
                    // surround would pull it much lower along the square's edge.
                    ASSERT_GE(out.at(x, y)[0], 254) << x << "," << y;
                    ASSERT_EQ(out.at(x, y)[1], 0);
                }
        // Without this, a wholly clear result would pass, as the checks above look at visible
        // pixels only.
        EXPECT_GT(visible, 0);
    }
}

TEST(ResizeLanczos, ShrinkingWidensTheFilter) {
    // One-pixel stripes halved must average to grey, not alias to black or white.
    Image src(100, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x) std::fill_n(src.at(x, y), 3, uint8_t(x % 2 ? 255 : 0)), src.at(x, y)[3] = 255;
    const Image out = resize_lanczos(src, 50, 4);
    // Equal shares of 0 and 255 average 127.5. Three columns at each end are left out, where the
    // filter can run past the picture's edge.
    for (int x = 3; x < 47; ++x) EXPECT_NEAR(out.at(x, 2)[0], 128, 8) << x;
}

// Each block's alpha-weighted mean in doubles, rounded; blocks cut by an
// edge average what they hold; no visible alpha gives (0, 0, 0, 0).
Image brute_box(const Image& src, int f) {
    // Rounds up, so a partial block still gets a pixel: 17 columns by 2 give (17 + 1) / 2 = 9.
    Image out((src.width() + f - 1) / f, (src.height() + f - 1) / f);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // n counts the pixels really visited, so a block cut by an edge is divided by what it
            // holds and not by f * f.
            double sum[4] = {}, n = 0;
            for (int sy = y * f; sy < std::min(y * f + f, src.height()); ++sy)
                for (int sx = x * f; sx < std::min(x * f + f, src.width()); ++sx, ++n) {
                    const uint8_t* p = src.at(sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
                    sum[3] += p[3];
                }
            uint8_t* o = out.at(x, y);
            const double a = sum[3] / n;
            // Colour is divided by the summed alpha, not by n. Red 200 at alpha 255 beside a clear
            // pixel stays 200, while alpha becomes 127.5, rounded to 128. A mean alpha under 0.5
            // would round to 0, and testing for it first also prevents a division by zero.
            for (int c = 0; c < 3; ++c) o[c] = a < 0.5 ? 0 : uint8_t(std::lround(std::min(255.0, sum[c] / sum[3])));
            o[3] = a < 0.5 ? 0 : uint8_t(std::lround(a));
        }
    return out;
}

TEST(ReduceBox, AveragesBlocksWeightedByAlpha) {
    // The third number is the factor. 17 x 9 by 2 leaves blocks one pixel wide or high at the
    // edges, 5 x 3 by 8 is a single block larger than the picture, and factor 1 makes each pixel
    // its own block.
    for (const ResizeCase c : {ResizeCase{16, 12, 2, 0}, {17, 9, 2, 0}, {33, 31, 4, 0}, {5, 3, 8, 0}, {7, 6, 1, 0}}) {
        const Image src = random_image(c.sw, c.sh, unsigned(c.sw), 0);
        const Image out = reduce_box(src, c.dw);
        const Image expected = brute_box(src, c.dw);
        ASSERT_EQ(out.width(), expected.width());
        ASSERT_EQ(out.height(), expected.height());
        for (size_t i = 0; i < out.byte_size(); ++i)
            ASSERT_NEAR(out.data()[i], expected.data()[i], 1) << c.sw << "x" << c.sh << " by " << c.dw << " at byte " << i;
    }
    EXPECT_THROW(reduce_box(Image(4, 4, 0), 0), std::invalid_argument);
}

// Rows [from, to) of `img` as an image of their own.
Image rows_of(const Image& img, int from, int to) {
    Image out(img.width(), to - from);
    // One copy serves all the rows because they lie one after another in memory, and both pictures
    // have the same width and so the same stride.
    std::copy_n(img.row(from), img.stride() * size_t(to - from), out.row(0));
    return out;
}

// Bands made alone are the whole resize's rows. Made before the whole
// source is in, they must not depend on source rows past source_rows, nor
// on rows above first_source_row: those are scrambled here.
TEST(LanczosRows, BandsAreTheWholeResizeAndReadOnlyTheRowsTheySay) {
    for (const ResizeCase& c : {ResizeCase{300, 400, 200, 317}, {120, 50, 40, 17}, {64, 64, 64, 64}, {50, 30, 80, 61}}) {
        const Image src = random_image(c.sw, c.sh, 7, 1);
        const Image whole = resize_lanczos(src, c.dw, c.dh);
        const LanczosRows scaler({c.sw, c.sh}, c.dw, c.dh);
        // Shared by all the calls below, so make also receives a band left over from an earlier
        // call with another size.
        Image band;
        for (int rows : {1, c.dh / 3, c.dh - 1}) {
            // `read` is how many source rows, counted from the top, the first `rows` target rows
            // may use; `above` is the first source row that the target rows from `rows` on may
            // use.
            const int read = scaler.source_rows(rows), above = scaler.first_source_row(rows);
            ASSERT_LE(read, c.sh);
            Image partial = src.clone();
            // The filler changes from row to row, so a read past the limit would disturb the
            // result and fail the comparison.
            for (int y = read; y < c.sh; ++y) std::fill_n(partial.row(y), partial.stride(), uint8_t(0xA5 + y));
            scaler.make(partial, 0, rows, band);
            EXPECT_TRUE(testing::same_pixels(band, rows_of(whole, 0, rows))) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << ", rows " << rows;
            // A fresh copy brings back the rows scrambled for the upper band, which the lower band
            // does need.
            partial = src.clone();
            for (int y = 0; y < above; ++y) std::fill_n(partial.row(y), partial.stride(), uint8_t(0x5A + y));
            scaler.make(partial, rows, c.dh, band);
            EXPECT_TRUE(testing::same_pixels(band, rows_of(whole, rows, c.dh))) << "from row " << rows;
            // A fixed fill makes stray writes visible: make_in may change only rows from `rows`
            // on, and those above must still hold it.
            const Image untouched(c.dw, c.dh, 0x5A5A5A5A);
            Image in_place = untouched.clone();
            scaler.make_in(partial, rows, c.dh, in_place);
            EXPECT_TRUE(testing::same_pixels(rows_of(in_place, rows, c.dh), rows_of(whole, rows, c.dh))) << "in place from row " << rows;
            EXPECT_TRUE(testing::same_pixels(rows_of(in_place, 0, rows), rows_of(untouched, 0, rows))) << "rows above left alone";
            // By now `band` holds only the lower rows, c.dh - rows of them, so its height is short
            // of the full target's: 316 against 317 in the first case.
            EXPECT_THROW(scaler.make_in(src, 0, 1, band), std::invalid_argument) << "into a picture of another size";
            // True for one row and for a third of the target, but not for c.dh - 1, whose filter
            // may well need the last source row.
            if (rows <= c.dh / 3) {
                EXPECT_LT(read, c.sh) << "a band high up waits for the rows it reads, not all";
            }
        }
    }
}

TEST(ResizeLanczos, EmptyTargetNamesTheSizes) {
    for (const auto& [w, h] : {std::pair{0, 100}, {200, 0}, {-3, 5}}) {
        try {
            resize_lanczos(Image(500, 250, 0), w, h);
            // Reached only if nothing was thrown; FAIL ends the test there. An exception of
            // another type is not caught below and fails it as well.
            FAIL() << "no failure for " << w << " x " << h;
        } catch (const std::invalid_argument& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("500 x 250"), std::string::npos) << text;
            EXPECT_NE(text.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << text;
        }
    }
}

// The maximum over the square around each pixel of `window`, one position
// at a time, of a field that is `in` at (left, top) and 0 elsewhere.
std::vector<uint8_t> brute_max(const std::vector<uint8_t>& in, int w, int h, int left, int top, int r,
                               const Rect& window) {
    // Results are stored row by row over the window, whose four bounds are all inclusive: {0, 0,
    // 36, 22} covers 37 x 23 positions.
    std::vector<uint8_t> out;
    for (int y = window.y0; y <= window.y1; ++y)
        for (int x = window.x0; x <= window.x1; ++x) {
            // Stays 0 when the square misses the plane, as both loops are then empty. Clamping
            // them to the plane also bounds the work: with a radius of 1'000'000 a position still
            // reads at most 50 x 30 pixels.
            uint8_t m = 0;
            for (int v = std::max(top, y - r); v <= std::min(top + h - 1, y + r); ++v)
                for (int u = std::max(left, x - r); u <= std::min(left + w - 1, x + r); ++u)
                    m = std::max(m, in[size_t((v - top) * w + (u - left))]);
            out.push_back(m);
        }
    return out;
}

TEST(MaxFilter, MatchesTheSquareWindowMaximumAtAnyRadius) {
    struct Case {
        // Plane size, the plane's place in the field, and the radius.
        int w, h, left, top, r;
        Rect window;
    };
    const Case cases[] = {
        {37, 23, 0, 0, 1, {0, 0, 36, 22}},
        {37, 23, 0, 0, 3, {0, 0, 36, 22}},
        {40, 61, 25, 25, 25, {0, 0, 89, 110}},     // an outline of 25 around the whole plane
        {3, 50, 0, 0, 10, {0, 0, 2, 49}},
        {600, 5, 0, 0, 4, {0, 0, 599, 4}},
        {1, 1, 6, 6, 6, {0, 0, 12, 12}},
        {1100, 9, 0, 0, 10, {0, 0, 1099, 8}},
        {60, 40, 30, 30, 30, {0, 0, 49, 19}},      // the top-left corner of the outline only
        {60, 40, 30, 30, 30, {70, 55, 119, 99}},   // the bottom-right corner
        {60, 40, 30, 30, 30, {-20, 10, 10, 200}},  // reaching past the field on both sides
        {50, 30, 1'000'000, 1'000'000, 1'000'000, {0, 0, 40, 20}},  // far beyond the plane
        {50, 30, 1'000'000, 1'000'000, 1'000'000, {999'990, 1'000'010, 1'000'060, 1'000'020}},
        {50, 30, 5, 5, 5, {20, 10, 20, 10}},       // one pixel
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        std::vector<uint8_t> plane(size_t(c.w * c.h));
        // About one pixel in 40 gets a random value. In dense noise the larger squares would
        // nearly all have a maximum close to 255, and a misplaced window could go unnoticed.
        for (auto& v : plane) v = rng() % 40 == 0 ? uint8_t(rng()) : 0;
        const LargeBuffer<uint8_t> got = max_filter({plane.data(), c.w, c.h, c.left, c.top}, c.r, c.window);
        const std::vector<uint8_t> expected = brute_max(plane, c.w, c.h, c.left, c.top, c.r, c.window);
        // The length of `expected` bounds the comparison: 37 * 23 = 851 bytes for the first
        // window.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.get()))
            << c.w << " x " << c.h << " r " << c.r << " window " << c.window.x0 << "," << c.window.y0;
    }
}

// 3 x 2 image whose red channel names each pixel: a b c / d e f.
Image letters() {
    Image img(3, 2);
    // i runs on from the first row into the second, which follows it directly in memory.
    for (int i = 0; i < 6; ++i) {
        uint8_t* p = img.data() + i * 4;
        p[0] = uint8_t('a' + i), p[1] = p[2] = 0, p[3] = 255;
    }
    return img;
}

TEST(Reorient, MovesPixelsExactly) {
    struct Case {
        bool mirror;
        int turns;
        const char* expected;
    };
    // Turns are clockwise quarters, and -1 equals 3. Mirroring comes first: abc/def mirrored is
    // cba/fed, which turned once reads fc/eb/da. Turning first and mirroring afterwards would give
    // ad/be/cf.
    for (const Case c : {Case{false, 0, "abc/def"}, {false, 1, "da/eb/fc"}, {false, 2, "fed/cba"}, {false, 3, "cf/be/ad"},
                         {false, -1, "cf/be/ad"}, {true, 0, "cba/fed"}, {true, 1, "fc/eb/da"}, {true, 2, "def/abc"}})
        EXPECT_EQ(layout(reorient(letters(), c.mirror, c.turns)), c.expected) << c.mirror << c.turns;
}

TEST(RotateBicubic, CanvasIsTheTurnedBoundingBoxRoundedOutward) {
    struct Case {
        int w, h;
        double deg;
        Size canvas;
    };
    // Each side is rounded outward separately, about the source's centre. 200 x 100 at 45 degrees
    // spans 212.13, or 106.07 each way, so 107 + 107 = 214. For 3 x 7 at 30 degrees the width runs
    // from -1.55 to 4.55, widened to -2 and 5, which makes 7.
    for (const Case c : {Case{200, 100, 45, {214, 214}}, {200, 100, 30, {224, 188}}, {200, 100, 1, {202, 104}},
                         {200, 100, 200, {224, 164}}, {100, 100, 30, {138, 138}}, {3, 7, 30, {7, 9}},
                         {501, 250, 45, {533, 532}}, {501, 250, 200, {557, 408}}})
        EXPECT_EQ(rotated_canvas(c.w, c.h, c.deg), c.canvas) << c.w << " x " << c.h << " @ " << c.deg;
}

TEST(RotateBicubic, FortyFiveDegreesLeavesTransparentCornersAndNoFringe) {
    const Image out = rotate_bicubic(Image(200, 100, rgba(255, 0, 0)), 45);
    ASSERT_EQ(out.width(), 214);
    ASSERT_EQ(out.height(), 214);
    // The last point, (20, 20), is not a corner of the canvas but still lies outside the turned
    // picture.
    for (auto [x, y] : {std::pair{0, 0}, {213, 0}, {0, 213}, {213, 213}, {20, 20}}) EXPECT_EQ(out.at(x, y)[3], 0);
    EXPECT_EQ(pixel(out, 107, 107), rgba(255, 0, 0));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.at(x, y)[3]) {
                // The mask drops alpha, leaving red in the lowest byte: even half-covered edge
                // pixels must be pure red, with no black from outside mixed in.
                ASSERT_EQ(pixel(out, x, y) & 0xffffff, 0xffu) << x << "," << y;
            }
}

TEST(RotateBicubic, TurnsClockwise) {
    // A long bar with a blue right end: turned clockwise on screen, the end goes down.
    Image bar(200, 20, rgba(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 180; x < 200; ++x) std::copy_n("\x00\x00\xff\xff", 4, bar.at(x, y));
    const Image out = rotate_bicubic(bar, 30);
    long sx = 0, sy = 0, n = 0;
    // Averages the positions of solid blue pixels; the alpha test leaves out the blended rim.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.at(x, y)[2] > 200 && out.at(x, y)[3] == 255) sx += x, sy += y, ++n;
    ASSERT_GT(n, 0);
    // The canvas is 184 x 118 and the blue end's centre lands near (170, 104), beyond the limits
    // of 138 and 88. Turned the other way, it would be near the top and fail the second check.
    EXPECT_GT(sx / n, out.width() * 3 / 4);
    EXPECT_GT(sy / n, out.height() * 3 / 4);
}

TEST(Composite, SourceOverRoundsStraightAlpha) {
    struct Case {
        uint32_t dst, src, expected;
    };
    // In the second case alpha is 128 + 128 * 127 / 255 = 191.75, so 192, and red is 255 * 128 /
    // 191.75 = 170. The last three are the limits: a clear base takes the source as it is, a clear
    // source changes nothing, and an opaque source replaces the base.
    for (const Case c : {Case{rgba(0, 0, 255, 255), rgba(255, 0, 0, 128), rgba(128, 0, 127, 255)},
                         {rgba(0, 0, 255, 128), rgba(255, 0, 0, 128), rgba(170, 0, 85, 192)},
                         {rgba(0, 0, 0, 64), rgba(100, 50, 25, 64), rgba(57, 29, 14, 112)},
                         {rgba(0, 0, 0, 0), rgba(200, 100, 50, 77), rgba(200, 100, 50, 77)},
                         {rgba(9, 8, 7, 6), rgba(1, 2, 3, 0), rgba(9, 8, 7, 6)},
                         {rgba(9, 8, 7, 6), rgba(1, 2, 3, 255), rgba(1, 2, 3, 255)}}) {
        Image base(1, 1, c.dst);
        composite_over(base, Image(1, 1, c.src), 0, 0);
        EXPECT_EQ(pixel(base, 0, 0), c.expected) << std::hex << c.dst << " " << c.src;
    }
}

TEST(Composite, ClipsAtEveryEdge) {
    // Overlaps at the top left and bottom right, then two positions that miss the 5 x 4 base
    // entirely, one below it and one to its left.
    for (const auto& [x, y] : {std::pair{-2, -1}, {3, 2}, {4, 4}, {-9, 0}}) {
        Image base(5, 4, rgba(0, 0, 0, 0));
        composite_over(base, Image(3, 3, rgba(1, 1, 1, 255)), x, y);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 5; ++u) {
                const bool inside = u >= x && u < x + 3 && v >= y && v < y + 3;
                EXPECT_EQ(base.at(u, v)[3], inside ? 255 : 0) << x << "," << y << " at " << u << "," << v;
            }
    }
}

TEST(Composite, PaddedKeepsEveryPixel) {
    Image src(4, 1);
    // The third pixel has colour under zero alpha. Source-over would leave the clear canvas
    // unchanged there and lose it, yet padding must keep it.
    const uint32_t in[] = {rgba(200, 100, 50, 128), rgba(10, 20, 30, 255), rgba(90, 90, 90, 0), rgba(255, 255, 255, 1)};
    const uint32_t* want = in;
    for (int i = 0; i < 4; ++i) std::copy_n(reinterpret_cast<const uint8_t*>(&in[i]), 4, src.at(i, 0));
    const Image out = padded(src, 2);
    // Two pixels on each side: 4 + 2 * 2 = 8 columns and 1 + 2 * 2 = 5 rows.
    ASSERT_EQ(out.width(), 8);
    ASSERT_EQ(out.height(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(out, 2 + i, 2), want[i]) << i;
    EXPECT_EQ(pixel(out, 0, 0), 0u);
    EXPECT_EQ(pixel(out, 7, 4), 0u);
}

TEST(Composite, FadeTruncates) {
    Image img(4, 1);
    const uint8_t alphas[] = {255, 100, 1, 0};
    for (int i = 0; i < 4; ++i) img.at(i, 0)[3] = alphas[i];
    fade(img, 0.7);
    // 255 * 0.7 = 178.5 is cut to 178, and 1 * 0.7 to 0.
    EXPECT_EQ(img.at(0, 0)[3], 178);
    EXPECT_EQ(img.at(1, 0)[3], 70);
    EXPECT_EQ(img.at(2, 0)[3], 0);
    // Factors outside 0 to 1 act as the nearer limit: 1.5 leaves 178 alone, and -1 below clears
    // it.
    fade(img, 1.5);
    EXPECT_EQ(img.at(0, 0)[3], 178);
    fade(img, -1);
    EXPECT_EQ(img.at(0, 0)[3], 0);
}

}  // namespace
}  // namespace orvane
