// The selection geometry of the crop dialog, without widgets.
#include <gtest/gtest.h>

#include "dialogs/crop/aspect_ratios.h"
#include "dialogs/crop/image_mapping.h"
#include "dialogs/crop/selection.h"
#include "imaging/display_copy.h"
#include "support/display_rect.h"

using namespace orvane;

TEST(CropSelection, HitTestTable) {
    const DisplayRect wide{100, 100, 400, 300};
    const DisplayRect narrow{100, 100, 130, 400};  // 30 px wide: tl and tr both in reach along the top
    const DisplayRect square{100, 100, 130, 130};
    struct Case {
        const char* what;
        DisplayRect rect;
        QPointF p;
        Handle want;
    };
    const Case cases[] = {
        {"15 px outside tl in both directions", wide, {85, 85}, Handle::TL},
        {"20 px outside tl: still in reach", wide, {80, 80}, Handle::TL},
        {"21 px left of tl, beyond the move margin", wide, {79, 80}, Handle::NONE},
        {"on br", wide, {400, 300}, Handle::BR},
        {"near tr", wide, {410, 95}, Handle::TR},
        {"near bl", wide, {95, 310}, Handle::BL},
        {"inside", wide, {250, 200}, Handle::MOVE},
        {"10 px outside the left side", wide, {90, 200}, Handle::MOVE},
        {"11 px outside the left side", wide, {89, 200}, Handle::NONE},
        {"10 px below the bottom side", wide, {250, 310}, Handle::MOVE},
        {"11 px below the bottom side", wide, {250, 311}, Handle::NONE},
        {"between corners, nearer tl", narrow, {112, 100}, Handle::TL},
        {"between corners, tie goes to tl", narrow, {115, 100}, Handle::TL},
        {"between corners, nearer tr", narrow, {116, 100}, Handle::TR},
        {"middle of a small square: all tie, tl", square, {115, 115}, Handle::TL},
        {"tr and br tie, tr first", square, {116, 115}, Handle::TR},
        {"bl and br tie, bl first", square, {115, 116}, Handle::BL},
    };
    for (const Case& c : cases) EXPECT_EQ(hit_test(c.rect, c.p), c.want) << c.what;
}

TEST(CropSelection, AspectResizeGrowsTheShortSide) {
    const QPointF a(100, 100);
    const Ratio wide{16, 9};
    // Straight below the anchor (5 px right): the height decides, the width follows.
    const QPointF below = apply_aspect_resize(a, {105, 250}, wide);
    EXPECT_NEAR(below.x(), 100 + 150 * 16.0 / 9, 1e-9);
    EXPECT_EQ(below.y(), 250);
    // Far to the left and up: the width decides, the height follows upwards.
    EXPECT_EQ(apply_aspect_resize(a, {-60, 90}, wide), QPointF(-60, 10));
    // An exact fit keeps the point.
    EXPECT_EQ(apply_aspect_resize(a, {260, 190}, wide), QPointF(260, 190));
    // No ratio, or a free point level with the anchor: unchanged.
    EXPECT_EQ(apply_aspect_resize(a, {300, 120}, std::nullopt), QPointF(300, 120));
    EXPECT_EQ(apply_aspect_resize(a, {300, 100}, wide), QPointF(300, 100));
}

TEST(CropSelection, EffectiveAspectTakesTheSelectionWhileShiftIsHeld) {
    const DisplayRect drawn_backwards{300, 200, 100, 100};
    EXPECT_EQ(effective_aspect(true, drawn_backwards, Ratio{1, 1}), (Ratio{200, 100}));
    EXPECT_EQ(effective_aspect(false, drawn_backwards, Ratio{1, 1}), (Ratio{1, 1}));
    EXPECT_EQ(effective_aspect(true, {100, 100, 100, 300}, std::nullopt), std::nullopt);
}

TEST(CropSelection, CornerDragKeepsFivePixelsAndStopsAtTheCanvas) {
    const CanvasSize canvas{600, 400};
    const DisplayRect s{100, 100, 260, 190};
    // Free: the corner is held 5 px right of and below the anchor.
    expect_rect_near(drag_corner(Handle::BR, s, {50, 20}, std::nullopt, canvas), {100, 100, 105, 105});
    expect_rect_near(drag_corner(Handle::TL, s, {300, 300}, std::nullopt, canvas), {255, 185, 260, 190});
    // 16:9 straight below the anchor: 5 px right, then as wide as 16/9 of the height.
    expect_rect_near(drag_corner(Handle::BR, s, {100, 250}, Ratio{16, 9}, canvas), {100, 100, 100 + 150 * 16.0 / 9, 250});
    // Lower down the right edge stops at the canvas and breaks the ratio.
    expect_rect_near(drag_corner(Handle::BR, s, {100, 390}, Ratio{16, 9}, canvas), {100, 100, 600, 390});
    // tr and bl move one coordinate each.
    expect_rect_near(drag_corner(Handle::TR, s, {300, 50}, std::nullopt, canvas), {100, 50, 300, 190});
    expect_rect_near(drag_corner(Handle::BL, s, {0, 400}, std::nullopt, canvas), {0, 100, 260, 400});
}

TEST(CropSelection, MovedRectStopsAtTheEdges) {
    const CanvasSize canvas{600, 400};
    EXPECT_EQ(moved_rect({100, 100, 300, 200}, -10, 0, canvas), (DisplayRect{90, 100, 290, 200}));
    EXPECT_EQ(moved_rect({100, 100, 300, 200}, -500, 900, canvas), (DisplayRect{0, 300, 200, 400}));
    EXPECT_EQ(moved_rect({0, 0, 600, 400}, 1, 1, canvas), (DisplayRect{0, 0, 600, 400}));
}

TEST(CropSelection, PresetChangeKeepsWidthAndCentreWhereTheyFit) {
    const CanvasSize canvas{900, 600};
    // 1:1 on the whole landscape canvas: a centred square as high as the canvas.
    EXPECT_EQ(fit_aspect({0, 0, 900, 600}, {1, 1}, canvas), (DisplayRect{150, 0, 750, 600}));
    // 16:9 keeps the width and the centre.
    EXPECT_EQ(fit_aspect({0, 0, 900, 600}, {16, 9}, canvas), (DisplayRect{0, 46.875, 900, 553.125}));
    // Near the bottom edge the selection is pushed back inside.
    EXPECT_EQ(fit_aspect({100, 500, 300, 600}, {1, 1}, canvas), (DisplayRect{100, 400, 300, 600}));
    // 9:16 on the whole canvas: as high as it, the width from the ratio.
    EXPECT_EQ(fit_aspect({0, 0, 900, 600}, {9, 16}, canvas), (DisplayRect{281.25, 0, 618.75, 600}));
}

TEST(CropSelection, AspectPresets) {
    ASSERT_EQ(ASPECT_RATIOS.size(), 9u);
    EXPECT_STREQ(ASPECT_RATIOS[0].label, "自由");
    EXPECT_STREQ(ASPECT_RATIOS[8].label, "16:9 (横)");
    EXPECT_EQ(preset_ratio("自由", {1800, 1200}), std::nullopt);
    EXPECT_EQ(preset_ratio("元画像と同じ比率", {1800, 1200}), (Ratio{1800, 1200}));
    EXPECT_EQ(preset_ratio("4:5 (縦)", {1800, 1200}), (Ratio{4, 5}));
    EXPECT_EQ(preset_ratio("4:5", {1800, 1200}), std::nullopt);
    EXPECT_FALSE(is_aspect_label("1:1"));
}

TEST(CropSelection, OkRoundsHalvesToEvenAndStaysInThePicture) {
    // At scale 0.5 every display quarter pixel lands on a half image pixel.
    EXPECT_EQ(to_image_rect({10.25, 11.25, 20.75, 21.75}, 0.5, {100, 100}), (Rect{20, 22, 42, 44}));
    // At scale 0.3: 100 / 0.3 = 333.3, 50 / 0.3 = 166.7.
    EXPECT_EQ(to_image_rect({100, 50, 400, 120}, 0.3, {3000, 500}), (Rect{333, 167, 1333, 400}));
    // A 1000 x 601 picture shown at 900 x 540: the canvas maps to 600 rows.
    EXPECT_EQ(to_image_rect({0, 0, 900, 540}, 0.9, {1000, 601}), (Rect{0, 0, 1000, 600}));
    EXPECT_EQ(to_image_rect({-1, -1, 901, 541}, 0.9, {1000, 601}), (Rect{0, 0, 1000, 601}));
}

TEST(CropSelection, StoredRegionsUnderTwoImagePixelsAreDropped) {
    const std::vector<DisplayRect> regions{{10, 10, 20, 20}, {30, 30, 30.5, 40}, {50, 50, 60, 60}};
    EXPECT_EQ(to_image_rects(regions, 1, {100, 100}), (std::vector<Rect>{{10, 10, 20, 20}, {50, 50, 60, 60}}));
}

TEST(CropSelection, CarriedRectanglesAreScaledClampedAndDroppedUnderFivePixels) {
    const CanvasSize canvas{900, 600};
    EXPECT_EQ(to_display_rect({200, 100, 2000, 1300}, 0.5, canvas), (DisplayRect{100, 50, 900, 600}));
    EXPECT_EQ(to_display_rect({200, 100, 209, 1000}, 0.5, canvas), std::nullopt);  // 4.5 px wide
    EXPECT_EQ(to_display_rect({200, 100, 210, 1000}, 0.5, canvas), (DisplayRect{100, 50, 105, 500}));
}

TEST(CropSelection, SizeLabel) {
    const auto label = [](DisplayRect r, Size picture) {
        const DisplayFit fit = display_fit(picture.width, picture.height, 900, 600);
        return size_label(r, fit.scale, picture, {fit.width, fit.height});
    };
    EXPECT_EQ(label({0, 0, 900, 600}, {1800, 1200}), "1800x1200  (約 3:2)");
    EXPECT_EQ(label({0, 0, 900, 150}, {3000, 500}), "3000x500  (約 6:1)");
    // Sides are truncated one by one: 100 / 0.3 = 333.3, 401 / 0.3 = 1336.7.
    EXPECT_EQ(label({100, 0, 401, 150}, {3000, 500}), "1003x500  (約 1003:500)");
    EXPECT_EQ(size_label({0, 0, 900, 0}, 1, {900, 600}, {900, 600}), "900x0");
    // The whole canvas is the whole picture, where truncation would lose a
    // row or column (5640 x 3172 shows as 900 x 506, 12000 x 9000 as 800 x 600).
    EXPECT_EQ(label({0, 0, 900, 506}, {5640, 3172}), "5640x3172  (約 1410:793)");
    EXPECT_EQ(label({0, 0, 800, 600}, {12000, 9000}), "12000x9000  (約 4:3)");
    EXPECT_EQ(label({0, 0, 800, 599}, {12000, 9000}), "12000x8985  (約 800:599)");
}
