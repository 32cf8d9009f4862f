/*
 * Checks how the watermark's source passes between a settings record and WatermarkSource. Reading
 * must put up with missing or mistyped keys, and writing must leave the rest of the record alone.
 * The kind is looked up in two ways, which differ only where the stored value names none.
 */
#include <gtest/gtest.h>

#include "settings/watermark_view.h"

using orvane::Config;
using orvane::WatermarkKind;
using orvane::WatermarkSource;

TEST(SourceKeys, MissingOrOddValuesReadEmptyAndTheTextStaysBlack) {
    EXPECT_EQ(orvane::read_source_keys(Config::object()), WatermarkSource{});
    // The number stored as the path reads as empty, not as "5", and the red wm_color must not
    // reach text_color.
    const Config cfg{{"wm_type", "none"}, {"watermark_path", 5}, {"wm_text", "二行\nの文字"}, {"wm_color", "#ff0000"}};
    const WatermarkSource read = orvane::read_source_keys(cfg);
    EXPECT_EQ(read.kind, WatermarkKind::None);
    EXPECT_EQ(read.path, "");
    EXPECT_EQ(read.text, "二行\nの文字");
    EXPECT_EQ(read.font_path, "");
    EXPECT_EQ(read.text_color, "#000000");
}

TEST(SourceKeys, WritesTheFourKeysAndNothingElse) {
    Config cfg{{"wm_color", "#ff0000"}, {"wm_type", "none"}};
    orvane::write_source_keys(cfg, {WatermarkKind::Text, "a.png", "透かし", "font.ttf"});
    // Comparing the whole record catches a stray key as well as a changed wm_color.
    EXPECT_EQ(cfg, (Config{{"wm_color", "#ff0000"},
                           {"wm_type", "text"},
                           {"watermark_path", "a.png"},
                           {"wm_text", "透かし"},
                           {"wm_font_path", "font.ttf"}}));
    orvane::write_source_keys(cfg, {WatermarkKind::Image, "b.png", "", ""});
    EXPECT_EQ(cfg["wm_type"], "image");
}

// The summary shows the named kind; the job draws an image wherever none is named.
TEST(SourceKeys, NamedKindAndKindToDraw) {
    const struct {
        Config cfg;
        // Empty when wm_type is present but no exact name: "Text" fails by its case, and null is
        // not treated like a missing key, which names Image.
        std::optional<WatermarkKind> named;
        WatermarkKind drawn;
    } cases[] = {
        {Config::object(), WatermarkKind::Image, WatermarkKind::Image},
        {Config{{"wm_type", "image"}}, WatermarkKind::Image, WatermarkKind::Image},
        {Config{{"wm_type", "text"}}, WatermarkKind::Text, WatermarkKind::Text},
        {Config{{"wm_type", "none"}}, WatermarkKind::None, WatermarkKind::None},
        {Config{{"wm_type", "Text"}}, std::nullopt, WatermarkKind::Image},
        {Config{{"wm_type", nullptr}}, std::nullopt, WatermarkKind::Image},
        {Config{{"wm_type", 1}}, std::nullopt, WatermarkKind::Image},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::named_watermark_kind(c.cfg), c.named) << c.cfg.dump();
        EXPECT_EQ(orvane::watermark_kind(c.cfg), c.drawn) << c.cfg.dump();
    }
}
