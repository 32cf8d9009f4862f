// Where the tiles of a tiled watermark go.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "watermark/tile_grid.h"

namespace orvane {
namespace {

Placement tiled(double x_ratio, double y_ratio, double gap_pct, bool row_offset) {
    return {Anchor::Tile, x_ratio, y_ratio, 20, 100, {}, {gap_pct, row_offset}};
}

// A 100 x 60 picture, a 20 x 10 tile, gap 50 %: steps of 30 and 15 through
// the corner (10, 12); the odd rows shift by 15, and the rows and tiles that
// only partly show at the edges are there.
TEST(TileGrid, PlacesEveryTileThatShowsRowByRow) {
    const std::vector<Corner> expected = {
        {-5, -3},  {25, -3},  {55, -3},  {85, -3},   // the row above the corner's, shifted, cut at the top
        {10, 12},  {40, 12},  {70, 12},              // the corner's own row
        {-5, 27},  {25, 27},  {55, 27},  {85, 27},   //
        {10, 42},  {40, 42},  {70, 42},              //
        {-5, 57},  {25, 57},  {55, 57},  {85, 57},   // cut at the bottom
    };
    EXPECT_EQ(tile_corners(tiled(0.1, 0.2, 50, true), {100, 60}, {20, 10}), expected);
    // Without the offset every row starts where the corner's does.
    const std::vector<Corner> straight = tile_corners(tiled(0.1, 0.2, 50, false), {100, 60}, {20, 10});
    EXPECT_EQ(straight.size(), 15u);
    EXPECT_TRUE(std::all_of(straight.begin(), straight.end(), [](Corner c) { return (c.x - 10) % 30 == 0; }));
    EXPECT_TRUE(tile_corners(tiled(0.1, 0.2, 50, true), {0, 60}, {20, 10}).empty());
}

// A grid with its own place passes through it, wherever the single mark is;
// without one it passes through the single mark (records written before).
TEST(TileGrid, PassesThroughItsOwnPlaceElseTheSingleMarks) {
    Placement apart = tiled(0.7, 0.9, 50, true);
    apart.tiles.through = TilePhase{0.1, 0.2};
    EXPECT_EQ(tile_corners(apart, {100, 60}, {20, 10}), tile_corners(tiled(0.1, 0.2, 50, true), {100, 60}, {20, 10}));
    EXPECT_NE(tile_corners(apart, {100, 60}, {20, 10}), tile_corners(tiled(0.7, 0.9, 50, true), {100, 60}, {20, 10}));
}

// On every size, gap, offset and phase: exactly the tiles of the grid that
// show are placed (checked against walking the whole grid), and the
// picture's edges are covered as its middle is: no border band is wider
// than the gap between two tiles.
TEST(TileGrid, CoversThePictureToItsEdgesOnEverySizeGapAndPhase) {
    const Size bases[] = {{100, 60}, {37, 300}, {1, 1}, {250, 190}};
    const Size marks[] = {{20, 10}, {150, 40}, {1, 1}, {33, 77}};
    const double gaps[] = {0, 50, 37.5, 300};
    const std::pair<double, double> phases[] = {{0, 0}, {0.5, 0.5}, {0.99, 0.01}, {-0.3, 2.5}};
    for (Size base : bases)
        for (Size wm : marks)
            for (double gap : gaps)
                for (bool offset : {false, true})
                    for (auto [xr, yr] : phases) {
                        const Placement p = tiled(xr, yr, gap, offset);
                        const std::string where = std::to_string(base.width) + "x" + std::to_string(base.height) +
                                                  " tile " + std::to_string(wm.width) + "x" +
                                                  std::to_string(wm.height) + " gap " + std::to_string(gap) +
                                                  (offset ? " offset" : "") + " at " + std::to_string(xr) + "," +
                                                  std::to_string(yr);
                        const std::vector<Corner> got = tile_corners(p, base, wm);

                        const int sx = wm.width + int(wm.width * gap / 100), sy = wm.height + int(wm.height * gap / 100);
                        const int ox = int(base.width * xr), oy = int(base.height * yr);
                        const auto shows = [&](int x, int y) {
                            return x < base.width && x + wm.width > 0 && y < base.height && y + wm.height > 0;
                        };
                        // Generously around the picture; `shows` picks the tiles.
                        std::set<std::pair<int, int>> walked;
                        for (int j = (-oy - wm.height) / sy - 2; j <= (base.height - oy) / sy + 2; ++j)
                            for (int i = (-ox - wm.width) / sx - 2; i <= (base.width - ox) / sx + 2; ++i) {
                                const int x = ox + i * sx + (offset && j % 2 != 0 ? sx / 2 : 0), y = oy + j * sy;
                                if (shows(x, y)) walked.insert({x, y});
                            }
                        std::set<std::pair<int, int>> placed;
                        for (Corner c : got) placed.insert({c.x, c.y});
                        ASSERT_EQ(placed.size(), got.size()) << where << ": a tile placed twice";
                        ASSERT_EQ(placed, walked) << where;
                        // Border bands: the first tile of each row starts within
                        // a gap of the left edge, the last ends within one of the
                        // right edge; likewise the first and last rows. Only a
                        // picture that fits inside a gap can show no tile.
                        const int gx = sx - wm.width, gy = sy - wm.height;
                        if (got.empty()) {
                            EXPECT_TRUE(gx >= base.width || gy >= base.height) << where;
                            continue;
                        }
                        if (gx < base.width) {  // otherwise a whole row may pass beside the picture
                            EXPECT_LE(got.front().y, gy) << where;
                            EXPECT_GE(got.back().y + wm.height, base.height - gy) << where;
                        }
                        for (size_t k = 0; k < got.size(); ++k) {
                            const bool row_start = k == 0 || got[k - 1].y != got[k].y;
                            const bool row_end = k + 1 == got.size() || got[k + 1].y != got[k].y;
                            if (row_start) {
                                EXPECT_LE(got[k].x, gx) << where;
                            } else {
                                EXPECT_EQ(got[k].x - got[k - 1].x, sx) << where;
                            }
                            if (row_end) {
                                EXPECT_GE(got[k].x + wm.width, base.width - gx) << where;
                            }
                        }
                    }
}

}  // namespace
}  // namespace orvane
