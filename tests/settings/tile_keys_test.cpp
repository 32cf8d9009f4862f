// The tile position and its grid in the settings record.
#include <gtest/gtest.h>

#include "settings/watermark_view.h"

namespace orvane {
namespace {

Config record(Config extra) {
    Config cfg{{"position", "右下"}, {"size_percent", 20}, {"opacity", 70}};
    cfg.update(extra);
    return cfg;
}

TEST(TileKeys, ReadByEveryReaderWithDefaultsForOlderRecordsAndOddValues) {
    const struct {
        Config extra;
        TileGrid grid;
        Anchor job, dialogs;  // the job's anchor; the placement and settings dialogs'
    } cases[] = {
        {Config::object(), {50, true}, Anchor::BottomRight, Anchor::Custom},  // a record from before tiles
        {{{"position", "タイル"}}, {50, true}, Anchor::Tile, Anchor::Tile},
        {{{"position", "タイル"}, {"tile_gap_pct", 80}, {"tile_row_offset", false}}, {80, false}, Anchor::Tile, Anchor::Tile},
        {{{"position", "カスタム"}, {"tile_gap_pct", " 12.5 "}}, {12.5, true}, Anchor::Custom, Anchor::Custom},
        {{{"tile_gap_pct", 1000}, {"tile_row_offset", 0}}, {300, false}, Anchor::BottomRight, Anchor::Custom},
        {{{"tile_gap_pct", -5}, {"tile_row_offset", nullptr}}, {0, false}, Anchor::BottomRight, Anchor::Custom},
        {{{"tile_gap_pct", "wide"}, {"tile_row_offset", "yes"}}, {50, true}, Anchor::BottomRight, Anchor::Custom},
        {{{"position", "タイル "}}, {50, true}, Anchor::Custom, Anchor::Custom},  // not the label: a custom place
        // The grid's own place; half of one is none, and the grid passes through the single mark.
        {{{"position", "タイル"}, {"tile_x_ratio", 0.1}, {"tile_y_ratio", " 0.2 "}}, {50, true, TilePhase{0.1, 0.2}},
         Anchor::Tile, Anchor::Tile},
        {{{"position", "タイル"}, {"tile_x_ratio", 0.1}}, {50, true}, Anchor::Tile, Anchor::Tile},
    };
    for (const auto& c : cases) {
        const Config cfg = record(c.extra);
        const Placement job = read_placement(cfg, PlacementReader::Job);
        EXPECT_EQ(job.tiles, c.grid) << c.extra.dump();
        EXPECT_EQ(job.anchor, c.job) << c.extra.dump();
        for (PlacementReader dialog : {PlacementReader::Placer, PlacementReader::Settings}) {
            const Placement p = read_placement(cfg, dialog);
            EXPECT_EQ(p.tiles, c.grid) << c.extra.dump();
            EXPECT_EQ(p.anchor, c.dialogs) << c.extra.dump();
        }
    }
}

// A placement writes the position only where tiling changes, and the grid
// only when tiled; what it writes reads back as it was. The ratios stay the
// single mark's, the grid's place has keys of its own.
TEST(TileKeys, WrittenOnlyWhereTilingChangesAndReadBackAsTheyWere) {
    const Placement tiled{Anchor::Tile, 0.25, 0.5, 30, 60, {}, {120, false, TilePhase{0.04, 0.01}}};
    Placement single = tiled;
    single.anchor = Anchor::Custom;
    const struct {
        const char* stored;
        const Placement& written;
        const char* position;
        bool grid_written;
    } cases[] = {
        {"右下", tiled, "タイル", true},
        {"タイル", tiled, "タイル", true},
        {"タイル", single, "カスタム", false},
        {"右下", single, "右下", false},
        {"カスタム", single, "カスタム", false},
    };
    for (const auto& c : cases) {
        Config cfg = record({{"position", c.stored}});
        write_placement(cfg, c.written);
        EXPECT_EQ(cfg["position"], c.position) << c.stored;
        EXPECT_EQ(cfg.contains("tile_gap_pct"), c.grid_written) << c.stored;
        EXPECT_EQ(cfg.contains("tile_row_offset"), c.grid_written) << c.stored;
        EXPECT_EQ(cfg.contains("tile_x_ratio"), c.grid_written) << c.stored;
        EXPECT_EQ(cfg["x_ratio"], 0.25) << c.stored;
        if (c.written.anchor == Anchor::Tile) {
            EXPECT_EQ(read_placement(cfg, PlacementReader::Job), tiled);
            EXPECT_EQ(read_placement(cfg, PlacementReader::Placer), tiled);
        }
    }
    // A grid without a place of its own leaves none behind.
    Config cfg = record({{"position", "タイル"}, {"tile_x_ratio", 0.3}, {"tile_y_ratio", 0.3}});
    Placement through_mark = tiled;
    through_mark.tiles.through.reset();
    write_placement(cfg, through_mark);
    EXPECT_FALSE(cfg.contains("tile_x_ratio") || cfg.contains("tile_y_ratio"));
    EXPECT_EQ(read_placement(cfg, PlacementReader::Job), through_mark);
}

}  // namespace
}  // namespace orvane
