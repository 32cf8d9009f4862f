/*
 * Runs one table of hex texts through two readers, one that may give no value and one that falls
 * back to white.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "imaging/color.h"

using orvane::Rgb;

TEST(Colour, HexTextReadsInItsLongAndShortForms) {
    const struct {
        std::string text;
        std::optional<Rgb> rgb;
    } cases[] = {
        {"#ff8000", Rgb{255, 128, 0}},
        {"##1A2b3C", Rgb{0x1a, 0x2b, 0x3c}},
        {"#abcdef12", Rgb{0xab, 0xcd, 0xef}},  // past the sixth digit ignored
        {"#12345", Rgb{0x12, 0x34, 0x05}},     // a last lone digit reads alone
        {"#f0f", Rgb{255, 0, 255}},
        {"0A9", Rgb{0x00, 0xaa, 0x99}},
        {"#1234", std::nullopt},
        {"#f0fz", std::nullopt},
        {"#ggg", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::parsed_color(c.text), c.rgb) << c.text;
        // For a nullopt row such as "#1234" the expected colour here is (255, 255, 255); other
        // rows expect the parsed one.
        EXPECT_EQ(orvane::rgb_or_white(c.text), c.rgb.value_or(Rgb{255, 255, 255})) << c.text;
    }
}
