// What the crop dialog computes without its widgets: the result at OK, the
// live preview, and the shapes it draws.
#include <gtest/gtest.h>

#include <variant>

#include "dialogs/crop/crop_outcome.h"
#include "dialogs/crop/effect_preview.h"
#include "dialogs/crop/overlay_shapes.h"
#include "imaging/effects/corners_border.h"
#include "imaging/effects/region_effects.h"
#include "support/image_fixtures.h"

using namespace orvane;
using orvane::testing::pixel;
using orvane::testing::Point;
using orvane::testing::position_at;
using orvane::testing::position_image;
using orvane::testing::same_pixels;

namespace {

// Fields other than mode and feather_pct keep their CropState defaults, and later expectations
// lean on those: a blur of 40 in WhatStaysOnTheCanvas, and full opacity towards white in the
// rounded soft focus test.
CropState with_mode(std::string_view m) {
    CropState s;
    s.mode = m;
    s.feather_pct = 0;  // hard edges keep the pixels easy to reason about
    return s;
}

// Takes the result by value so the image can be moved out of the variant. Any other outcome
// records a non-fatal failure and yields a 1 x 1 image, because gtest's ASSERT macros cannot be
// used in a function that returns a value.
Image image_of(CropResult r) {
    if (auto* img = std::get_if<Image>(&r)) return std::move(*img);
    ADD_FAILURE() << "expected an image, got " << (std::holds_alternative<CropSkip>(r) ? "skip" : "none");
    return Image(1, 1, 0);
}

uint8_t alpha_at(const Image& img, int x, int y) { return img.at(x, y)[3]; }

// Rects hold left, top, right, bottom, with right and bottom exclusive. MIDDLE is therefore 40 x
// 30 pixels, which makes 30 the short side that the trim tests take percentages of.
const Rect WHOLE{0, 0, 60, 40};
const Rect MIDDLE{10, 5, 50, 35};

}  // namespace

TEST(CropOutcome, SkipWhenNothingWouldChange) {
    const Image src = position_image(60, 40);
    struct Case {
        const char* what;
        CropState state;
        bool skip;
    };
    // A ticked rounding box counts as a change when trimming, even at radius 0, while the same
    // settings in soft mode still skip. The two states differ in mode alone.
    CropState rounded_zero = with_mode("trim");
    rounded_zero.round_corners_enabled = true;
    rounded_zero.round_corners_radius_pct = 0;
    CropState soft_rounded_zero = rounded_zero;
    soft_rounded_zero.mode = "soft";
    CropState border_zero = with_mode("soft_blur");
    border_zero.border_enabled = true;
    border_zero.border_width_pct = 0;
    // The frame width stays at its default here, in contrast to border_zero, whose explicit width
    // of 0 leaves nothing to draw.
    CropState blur_border = with_mode("blur");
    blur_border.border_enabled = true;
    const Case cases[] = {
        {"trim", with_mode("trim"), true},
        {"a mode this program does not know trims", with_mode("sepia"), true},
        {"trim with the rounding box ticked at radius 0", rounded_zero, false},
        {"soft", with_mode("soft"), true},
        {"soft with the rounding box ticked at radius 0", soft_rounded_zero, true},
        {"soft_blur with a frame of width 0", border_zero, true},
        {"blur without regions", with_mode("blur"), true},
        {"blur without regions, with a frame", blur_border, false},
    };
    // Each case goes through both functions, so the early decision and the real outcome cannot
    // drift apart. EXPECT lets the remaining cases run after a failure, and the text in what names
    // the one that broke.
    for (const Case& c : cases) {
        const CropResult r = crop_outcome(src, c.state, WHOLE, /*full=*/true, {});
        EXPECT_EQ(std::holds_alternative<CropSkip>(r), c.skip) << c.what;
        // The dialog decides a skip without waiting for the full-size picture.
        EXPECT_EQ(crop_changes_nothing(c.state, true, {}), c.skip) << c.what;
    }
    // These two vary the inputs the table holds fixed: one stored region gives blur something to
    // do, and a range that is not full gives trim something to cut.
    EXPECT_FALSE(crop_changes_nothing(with_mode("blur"), true, {Rect{0, 0, 10, 10}}));
    EXPECT_FALSE(crop_changes_nothing(with_mode("trim"), false, {}));
}

TEST(CropOutcome, TrimCropsTheRangeAndRoundsIt) {
    const Image src = position_image(60, 40);
    const Image plain = image_of(crop_outcome(src, with_mode("trim"), MIDDLE, false, {}));
    ASSERT_EQ(plain.width(), 40);
    ASSERT_EQ(plain.height(), 30);
    // The fixture lets position_at recover where a pixel came from. The last pixel maps to (49,
    // 34), one short of MIDDLE's right and bottom edges, which pins them as exclusive.
    EXPECT_EQ(position_at(plain, 0, 0), (Point{10, 5}));
    EXPECT_EQ(position_at(plain, 39, 29), (Point{49, 34}));

    CropState rounded = with_mode("trim");
    rounded.round_corners_enabled = true;
    rounded.round_corners_radius_pct = 50;  // radius 15 on the 30 px short side
    const Image round = image_of(crop_outcome(src, rounded, MIDDLE, false, {}));
    EXPECT_EQ(alpha_at(round, 0, 0), 0);
    EXPECT_EQ(alpha_at(round, 39, 29), 0);
    // With radius 15 on a 40 px wide crop, the straight part of the top edge runs from x = 15 to
    // 25, so x = 20 must stay opaque.
    EXPECT_EQ(alpha_at(round, 20, 0), 255);
    EXPECT_EQ(position_at(round, 20, 15), (Point{30, 20}));

    // The ticked box alone, at radius 0, gives the whole picture unrounded.
    rounded.round_corners_radius_pct = 0;
    EXPECT_TRUE(same_pixels(image_of(crop_outcome(src, rounded, WHOLE, true, {})), src));
}

TEST(CropOutcome, TrimWithRoundingAndAnOutsideFrameGrowsByTwiceTheFrame) {
    const Image src = position_image(60, 40);
    CropState s = with_mode("trim");
    s.round_corners_enabled = true;
    s.round_corners_radius_pct = 20;  // 6 px on the 30 px crop
    s.border_enabled = true;
    s.border_width_pct = 10;  // 3 px
    s.border_outset = true;
    s.border_color = "#00ff00";
    const Image framed = image_of(crop_outcome(src, s, MIDDLE, false, {}));
    // The frame adds 3 px on each side: 40 + 6 = 46 and 30 + 6 = 36.
    ASSERT_EQ(framed.width(), 46);
    ASSERT_EQ(framed.height(), 36);
    EXPECT_EQ(alpha_at(framed, 0, 0), 0);  // outside the frame's rounded outer corner (radius 9)
    // Row 1 lies within the 3 px band at the top, and x = 23 is the middle, well away from the
    // rounded corners.
    EXPECT_EQ(pixel(framed, 23, 1), rgba(0, 255, 0));
    EXPECT_EQ(position_at(framed, 3 + 20, 3 + 15), (Point{30, 20}));
}

// The expected images come from calling the effect functions directly. What is tested is how the
// state becomes arguments: percentages turn into fractions (50 to 0.5, 7 to 0.07), and the
// rounding is 0 while its box is unticked.
TEST(CropOutcome, EffectsKeepTheWholePictureWithTheirParameters) {
    const Image src = position_image(60, 40);
    CropState soft = with_mode("soft");
    soft.soft_opacity = 50;
    soft.soft_color = "#ff0000";
    soft.feather_pct = 7;
    EXPECT_TRUE(same_pixels(image_of(crop_outcome(src, soft, MIDDLE, false, {})),
                            apply_soft_focus(src, MIDDLE, 0.5, 0.07, "#ff0000", 0)));

    CropState soft_blur = with_mode("soft_blur");
    soft_blur.blur_radius = 12.9;  // the full-size blur is truncated to 12
    soft_blur.round_corners_enabled = true;
    soft_blur.round_corners_radius_pct = 0;  // ticked: regions rounded with 0, that is square
    EXPECT_TRUE(same_pixels(image_of(crop_outcome(src, soft_blur, MIDDLE, false, {})),
                            apply_soft_focus_blur(src, MIDDLE, 12, 0, 0)));

    CropState blur = with_mode("blur");
    blur.blur_radius = 8;
    blur.round_corners_enabled = true;
    blur.round_corners_radius_pct = 8;
    // The selection is expected to join the stored regions as one more region, not to replace
    // them.
    const std::vector<Rect> stored{{2, 2, 12, 12}};
    EXPECT_TRUE(same_pixels(image_of(crop_outcome(src, blur, MIDDLE, false, stored)),
                            apply_blur_hide(src, {{2, 2, 12, 12}, MIDDLE}, 8, 0, 8)));
    // A full range is no region of its own.
    EXPECT_TRUE(same_pixels(image_of(crop_outcome(src, blur, WHOLE, true, stored)),
                            apply_blur_hide(src, stored, 8, 0, 8)));
}

// On a black source any fading towards white shows up. The full range leaves nothing outside the
// selection, so only the corners cut off by the 20 px radius (50 % of 40) can change.
TEST(CropOutcome, RoundingAFullSoftFocusFadesTheCornersOnly) {
    const Image src(60, 40, rgba(0, 0, 0));
    CropState s = with_mode("soft");
    s.round_corners_enabled = true;
    s.round_corners_radius_pct = 50;
    const Image out = image_of(crop_outcome(src, s, WHOLE, true, {}));
    EXPECT_EQ(pixel(out, 0, 0), rgba(255, 255, 255));  // opacity 100 % towards white
    EXPECT_EQ(pixel(out, 30, 20), rgba(0, 0, 0));
}

TEST(CropOutcome, EffectFramesSurroundTheWholePicture) {
    const Image src = position_image(60, 40);
    CropState s = with_mode("soft");
    s.border_enabled = true;
    s.border_width_pct = 10;  // 4 px of the 40 px short side
    s.border_color = "#0000ff";
    const Image inside = image_of(crop_outcome(src, s, MIDDLE, false, {}));
    EXPECT_EQ(inside.width(), 60);
    // Column 3 is the last one of a 4 px frame. Measured on MIDDLE's 30 px short side the frame
    // would be 3 px wide and miss it.
    EXPECT_EQ(pixel(inside, 3, 20), rgba(0, 0, 255));
    s.border_outset = true;
    const Image outside = image_of(crop_outcome(src, s, MIDDLE, false, {}));
    // An outside frame adds 4 px on each side, so 60 x 40 becomes 68 x 48.
    EXPECT_EQ(outside.width(), 68);
    EXPECT_EQ(outside.height(), 48);
}

TEST(CropPreview, ScalesTheBlurAndTruncatesTheSelection) {
    const Image display = position_image(90, 60);
    CropState s = with_mode("soft_blur");
    s.blur_radius = 40;
    s.feather_pct = 7;
    // Rounding to nearest would give 11, 5, 51, 31, so these fractions tell truncation apart from
    // rounding.
    const DisplayRect sel{10.7, 5.2, 50.9, 30.99};
    const Rect whole_pixels{10, 5, 50, 30};
    struct Case {
        double scale;
        double blur;
    };
    // The blur shrinks with the display scale: 40 * 0.5 = 20, while 40 * 0.02 = 0.8 is raised to
    // the minimum of 1. The feather is a percentage and is passed on unscaled.
    for (const Case c : {Case{0.5, 20}, Case{0.02, 1}, Case{1, 40}}) {
        const PreviewOutcome out = preview_outcome(display, s, sel, {}, c.scale);
        // This has to be an ASSERT, since std::get below throws when the variant holds something
        // else.
        ASSERT_TRUE(std::holds_alternative<Image>(out)) << c.scale;
        EXPECT_TRUE(same_pixels(std::get<Image>(out), apply_soft_focus_blur(display, whole_pixels, c.blur, 0.07, 0)))
            << c.scale;
    }
}

TEST(CropPreview, WhatStaysOnTheCanvas) {
    const Image display = position_image(90, 60);
    const DisplayRect whole{0, 0, 90, 60};
    CropState blur = with_mode("blur");
    // Blur over the whole canvas without stored regions: no preview at all.
    EXPECT_TRUE(std::holds_alternative<ClearPreview>(preview_outcome(display, blur, whole, {}, 1)));
    // Stored regions are blurred, the whole-canvas selection is not.
    const PreviewOutcome stored = preview_outcome(display, blur, whole, {{5.5, 5.5, 20.2, 20.9}}, 1);
    ASSERT_TRUE(std::holds_alternative<Image>(stored));
    EXPECT_TRUE(same_pixels(std::get<Image>(stored), apply_blur_hide(display, {{5, 5, 20, 20}}, 40, 0, 0)));
    // Trimming shows no preview; a selection under 2 whole pixels keeps the last one.
    EXPECT_TRUE(std::holds_alternative<KeepPreview>(preview_outcome(display, with_mode("trim"), whole, {}, 1)));
    // From 10 to 11.9 only one whole pixel is left across. The height of 30 is ample, so one side
    // that is too short is enough to keep the old preview.
    EXPECT_TRUE(std::holds_alternative<KeepPreview>(
        preview_outcome(display, with_mode("soft"), {10, 10, 11.9, 40}, {}, 1)));
}

TEST(CropShapes, CornerRadiusOfSelectionsAndRegions) {
    EXPECT_EQ(shape_corner_radius(300, 8), 24);  // a 500 x 300 selection
    EXPECT_EQ(shape_corner_radius(50, 8), 4);    // a 100 x 50 stored region
    // The radius is truncated, 150.95 to 150, and the next case shows the floor: 1 % of 10 is 0.1
    // but gives 1.
    EXPECT_EQ(shape_corner_radius(301.9, 50), 150);
    EXPECT_EQ(shape_corner_radius(10, 1), 1);
}

TEST(CropShapes, FiftyPercentOnASquareIsACircle) {
    // The second argument is a radius in pixels. At 100 on a 200 px square each arc box is as
    // large as the square, so the arcs meet and the straight sides shrink to nothing.
    const RoundedOutline o = rounded_outline({100, 100, 300, 300}, 100);
    for (const QLineF& side : o.sides) EXPECT_EQ(side.length(), 0);
    EXPECT_EQ(o.arc_boxes[0], QRectF(100, 100, 200, 200));
    EXPECT_EQ(o.arc_boxes[2], QRectF(100, 100, 200, 200));
}

TEST(CropShapes, BorderPreviewFramesTheSelectionWhenTrimming) {
    const DisplayRect sel{100, 50, 500, 350};  // 400 x 300
    const CanvasSize canvas{900, 600};
    CropState s;
    s.border_enabled = true;
    s.border_width_pct = 2;  // 6 px, half of it 3
    s.round_corners_enabled = true;
    s.round_corners_radius_pct = 8;  // 24 px
    const auto inside = border_preview(sel, s, canvas);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width, 6);
    // The line is centred on its path, so the path sits half a width, 3 px, inside the selection.
    // The radius shrinks by the same 3 px, from 24 to 21, and an outside frame moves both the
    // other way.
    EXPECT_EQ(inside->path, (DisplayRect{103, 53, 497, 347}));
    EXPECT_EQ(inside->radius, 21);
    s.border_outset = true;
    const auto outside = border_preview(sel, s, canvas);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->path, (DisplayRect{97, 47, 503, 353}));
    EXPECT_EQ(outside->radius, 27);
    s.round_corners_enabled = false;
    // Without rounding the radius is 0, not the 3 px that the outward shift would otherwise add.
    EXPECT_EQ(border_preview(sel, s, canvas)->radius, 0);
    s.border_width_pct = 0;
    EXPECT_FALSE(border_preview(sel, s, canvas));
    // The width is restored first, so that the last check depends on the switch alone.
    s.border_width_pct = 2;
    s.border_enabled = false;
    EXPECT_FALSE(border_preview(sel, s, canvas));
}

// The effect modes keep the whole picture and the job frames all of it, with
// the width and the corners measured on the whole picture.
TEST(CropShapes, BorderPreviewFramesTheWholePictureInTheEffectModes) {
    // The selection from the trimming test is passed again, yet no expected value below depends on
    // it.
    const DisplayRect sel{100, 50, 500, 350};
    const CanvasSize canvas{600, 450};  // short side 450: 3 % is 13 px
    CropState s;
    s.border_enabled = true;
    s.border_width_pct = 3;
    s.round_corners_enabled = true;
    s.round_corners_radius_pct = 0;  // square corners whatever the switch
    for (const char* effect : {"soft", "soft_blur", "blur"}) {
        s.mode = effect;
        for (const bool outset : {false, true}) {
            s.border_outset = outset;  // outside the picture cannot be shown: drawn over its edge
            const auto frame = border_preview(sel, s, canvas);
            ASSERT_TRUE(frame) << effect;
            EXPECT_EQ(frame->width, 13) << effect;
            // 3 % of 450 is 13.5, truncated to 13, and half of that is 6.5: the path runs from 6.5
            // to 600 - 6.5 and 450 - 6.5. It is the same for both outset values.
            EXPECT_EQ(frame->path, (DisplayRect{6.5, 6.5, 593.5, 443.5})) << effect;
            // Taking half the line off a radius of 0 must stop at 0 and not go negative.
            EXPECT_EQ(frame->radius, 0) << effect;
        }
    }
    s.round_corners_radius_pct = 10;  // 45 px less half the line
    // The state still carries blur mode and the outside frame from the last pass of the loops, and
    // 45 - 6.5 = 38.5 shows that the radius shrinks even with outset on.
    EXPECT_EQ(border_preview(sel, s, canvas)->radius, 38.5);
}
