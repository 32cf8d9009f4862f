#include <gtest/gtest.h>

#include "settings/watermark_view.h"

using namespace orvane;

// Hand-edited numbers outside what the dialogs allow come in held to their
// ranges, the same for the job, the placement dialog and the settings
// dialog, so the preview never shows something other than the result (an
// invisible mark, a mark off the picture, a preview of another size).
TEST(PlacementRanges, EveryReaderHoldsHandEditedNumbersToTheDialogsRanges) {
    const struct {
        const char* key;
        double stored;
        double read;
    } cases[] = {
        {"size_percent", 1e308, 100},  {"size_percent", 0, 1},       {"size_percent", -3, 1},
        {"size_percent", 37.5, 37.5},  {"opacity", -50, 0},          {"opacity", 250, 100},
        {"opacity", 0, 0},             {"x_ratio", -0.25, 0},        {"x_ratio", 7, 1},
        {"y_ratio", 1.5, 1},           {"y_ratio", 0.4, 0.4},        {"outline_width_pct", 0, 0.5},
        {"outline_width_pct", 1e9, 50}, {"outline_width_pct", 2.5, 2.5}, {"tile_gap_pct", -1, 0},
        {"tile_gap_pct", 0.1, 0.1},    {"tile_gap_pct", 1e6, 300},
    };
    auto field = [](const Placement& p, const std::string& key) {
        if (key == "size_percent") return p.size_percent;
        if (key == "opacity") return p.opacity;
        if (key == "x_ratio") return p.x_ratio;
        if (key == "y_ratio") return p.y_ratio;
        if (key == "outline_width_pct") return p.style.outline_width_pct;
        return p.tiles.gap_pct;
    };
    for (const auto& [key, stored, read] : cases) {
        Config cfg = {{"position", "カスタム"}, {"size_percent", 20.0}, {"opacity", 70.0}};
        cfg[key] = stored;
        for (const PlacementReader reader : {PlacementReader::Job, PlacementReader::Placer, PlacementReader::Settings})
            EXPECT_EQ(field(read_placement(cfg, reader), key), read) << key << " = " << stored << ", reader " << int(reader);
    }
}
