#include <gtest/gtest.h>

#include "dialogs/placer/placement_editor.h"

#include <vector>

using orvane::Anchor;
using orvane::Placement;
using orvane::PlacementEditor;
using Change = PlacementEditor::Change;

namespace {

// An 1800 x 1200 picture shown at half size (900 x 600) with a 400 x 200
// watermark: at 20 % it is 360 x 180 pixels, shown 180 x 90.
PlacementEditor editor_at(double size, double opacity, QPointF corner) {
    PlacementEditor e(Placement{Anchor::Custom, 0, 0, size, opacity, {}, {}});
    e.show_on({1800, 1200}, {0.5, 900, 600});
    e.set_watermark({400, 200});
    e.shown_as(e.projected());
    e.move_to(corner);
    return e;
}

}  // namespace

TEST(PlacementEditor, StartsAtTheRatiosTruncatedAndKeptOnThePicture) {
    const struct {
        double x_ratio, y_ratio;
        QPointF corner;
    } cases[] = {{0.75, 0.85, {675, 510}}, {0.999, 0.999, {720, 510}}, {0.10009, 0.5, {90, 300}}};
    for (const auto& c : cases) {
        PlacementEditor e(Placement{Anchor::Custom, c.x_ratio, c.y_ratio, 20, 70, {}, {}});
        e.show_on({1800, 1200}, {0.5, 900, 600});
        e.set_watermark({400, 200});
        e.shown_as({180, 90});
        EXPECT_EQ(e.corner(), c.corner) << c.x_ratio;
    }
}

TEST(PlacementEditor, WheelStepsSizeAboutThePointOrOpacityWithinTheirBounds) {
    const struct {
        const char* name;
        double size, opacity;
        int delta;
        bool fine, on_opacity;
        Change change;
        double size_after, opacity_after;
        QPointF corner_after;
    } cases[] = {
        // The point (145, 77) is a quarter across and 0.3 down the 180 x 90
        // mark at (100, 50); at 22 % the mark shows 198 x 99.
        {"size up about the pointer", 20, 70, 120, false, false, Change::Size, 22, 70, {95.5, 47.3}},
        {"fine size down", 20, 70, -120, true, false, Change::Size, 19.5, 70, {101.25, 50.9}},  // 175 x 87
        {"size at the top", 100, 70, 120, false, false, Change::Nothing, 100, 70, {100, 50}},
        {"size to the bottom", 1.4, 70, -120, false, false, Change::Size, 1, 70, {142.75, 75.8}},  // 9 x 4
        {"opacity up to the top", 20, 97, 120, false, true, Change::Opacity, 20, 100, {100, 50}},
        {"fine opacity up from zero", 20, 0, 120, true, true, Change::Opacity, 20, 1, {100, 50}},
        {"opacity at the bottom", 20, 0, -120, false, true, Change::Nothing, 20, 0, {100, 50}},
        {"no step", 20, 70, 0, false, false, Change::Nothing, 20, 70, {100, 50}},
    };
    for (const auto& c : cases) {
        PlacementEditor e = editor_at(c.size, c.opacity, {100, 50});
        e.shown_as({180, 90});  // the pointer's point is worked out on what is shown
        e.move_to({100, 50});
        EXPECT_EQ(e.wheel(c.delta, c.fine, c.on_opacity, {145, 77}), c.change) << c.name;
        EXPECT_EQ(e.size_percent(), c.size_after) << c.name;
        EXPECT_EQ(e.opacity(), c.opacity_after) << c.name;
        EXPECT_NEAR(e.corner().x(), c.corner_after.x(), 1e-9) << c.name;
        EXPECT_NEAR(e.corner().y(), c.corner_after.y(), 1e-9) << c.name;
    }
}

TEST(PlacementEditor, AGrowingMarkAtTheEdgeStaysOnThePicture) {
    PlacementEditor e = editor_at(20, 70, {720, 510});  // the bottom right corner
    EXPECT_EQ(e.wheel(120, false, false, {890, 590}), Change::Size);
    EXPECT_EQ(e.shown(), (orvane::Size{198, 99}));
    EXPECT_EQ(e.corner(), QPointF(702, 501));
}

TEST(PlacementEditor, DragTakesTheWholeRectangleEdgesIncludedAndStopsAtTheEdges) {
    PlacementEditor e = editor_at(20, 70, {100, 50});
    e.press({280, 140});  // the bottom right corner of the 180 x 90 mark
    EXPECT_TRUE(e.drag_to({300, 150}));
    EXPECT_EQ(e.corner(), QPointF(120, 60));
    EXPECT_TRUE(e.drag_to({5000, -400}));
    EXPECT_EQ(e.corner(), QPointF(720, 0));
    e.press({10, 590});  // beside it: the drag ends
    EXPECT_FALSE(e.drag_to({20, 500}));
    EXPECT_EQ(e.corner(), QPointF(720, 0));
}

TEST(PlacementEditor, NudgesByOneOrTenAndStopAtTheEdge) {
    PlacementEditor e = editor_at(20, 70, {715, 3});
    e.nudge(1, 0, true);
    EXPECT_EQ(e.corner(), QPointF(720, 3));
    e.nudge(0, -1, true);
    EXPECT_EQ(e.corner(), QPointF(720, 0));
    e.nudge(-1, 1, false);
    EXPECT_EQ(e.corner(), QPointF(719, 1));
}

TEST(PlacementEditor, AMarkLargerThanThePictureSitsAtItsTopLeft) {
    PlacementEditor e = editor_at(20, 70, {300, 200});
    e.shown_as({1000, 700});
    EXPECT_EQ(e.corner(), QPointF(0, 0));
    e.nudge(1, 1, false);
    EXPECT_EQ(e.corner(), QPointF(0, 0));
}

TEST(PlacementEditor, HandsBackACustomPlacementWithTheRatiosOfTheShownPicture) {
    orvane::WatermarkStyle style;
    style.rotation_deg = 90;
    PlacementEditor e(Placement{Anchor::BottomRight, 0.1, 0.1, 20, 70, style, {}});
    e.show_on({1800, 1200}, {0.5, 900, 600});
    e.set_watermark({400, 200});
    e.shown_as({90, 180});
    e.move_to({450, 150});
    EXPECT_EQ(e.placement(), (Placement{Anchor::Custom, 0.5, 0.25, 20, 70, style, {}}));
}

// Tiled (gap 50 %, rows offset): the 360 x 180 mark steps by 540 x 270
// pixels, 270 x 135 shown, and the grid repeats every 270 x 270 shown.
TEST(PlacementEditor, TiledAnyPressDragsTheGridWhosePhaseWrapsByItsPeriod) {
    PlacementEditor e = editor_at(20, 70, {100, 50});
    e.set_tiled(true);
    const std::vector<QPoint> before = e.tile_positions();
    e.press({800, 500});  // far from the tile at the corner: still the grid
    EXPECT_TRUE(e.drag_to({1000, 750}));
    EXPECT_EQ(e.corner(), QPointF(30, 30));  // (300, 300) wrapped
    e.move_to({100 + 270, 50 - 270});
    EXPECT_EQ(e.corner(), QPointF(100, 50));
    EXPECT_EQ(e.tile_positions(), before);
    const orvane::TileGrid grid{50, true, orvane::TilePhase{100 / 900.0, 50 / 600.0}};
    EXPECT_EQ(e.placement(), (Placement{Anchor::Tile, 100 / 900.0, 50 / 600.0, 20, 70, {}, grid}));

    e.move_to({850, 580});
    EXPECT_EQ(e.corner(), QPointF(40, 40));
    e.set_tiled(false);  // the single mark again, where it was
    EXPECT_EQ(e.corner(), QPointF(100, 50));
    EXPECT_EQ(e.placement().anchor, Anchor::Custom);
    EXPECT_EQ(e.placement().x_ratio, 100 / 900.0);
    e.move_to({850, 580});  // held on the picture
    EXPECT_EQ(e.corner(), QPointF(720, 510));
    e.set_tiled(true);  // the grid, where it was
    EXPECT_EQ(e.corner(), QPointF(40, 40));
    EXPECT_EQ(e.placement().x_ratio, 720 / 900.0);
    EXPECT_EQ(e.placement().tiles.through, (orvane::TilePhase{40 / 900.0, 40 / 600.0}));
}

// A placement that starts tiled shows its grid at the grid's own place and
// keeps the single mark's for when tiling is turned off.
TEST(PlacementEditor, StartsTiledWithTheGridAndTheSingleMarkEachInItsPlace) {
    PlacementEditor e(Placement{Anchor::Tile, 0.5, 0.5, 20, 70, {}, {50, true, orvane::TilePhase{0.1, 0.1}}});
    e.show_on({1800, 1200}, {0.5, 900, 600});
    e.set_watermark({400, 200});
    e.shown_as(e.projected());
    EXPECT_EQ(e.corner(), QPointF(90, 60));
    e.set_tiled(false);
    EXPECT_EQ(e.corner(), QPointF(450, 300));
}

// A gap of 300 %: the period is 720 x 1440 shown; it fits across the
// 900-pixel-wide picture, not down the 600-pixel-high one, where the corner
// is held like a single mark's so that some tile always shows.
TEST(PlacementEditor, TiledAPeriodLongerThanThePictureHoldsTheCornerOnIt) {
    PlacementEditor e = editor_at(20, 70, {100, 50});
    e.tiles().gap_pct = 300;
    e.set_tiled(true);
    e.move_to({-50, 700});
    EXPECT_EQ(e.corner(), QPointF(670, 510));
    EXPECT_FALSE(e.tile_positions().empty());
}
