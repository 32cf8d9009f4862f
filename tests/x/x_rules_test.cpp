/*
 * Checks the rules for PNG uploads, timeline cropping, stored layout names and size texts against
 * fixed expected values. Most tests walk a table of cases, many sitting right at or one step past
 * a limit, and print the case's name or input on failure. The functions under test get plain
 * numbers and strings, so no image is decoded and the tests share no state.
 */
#include <gtest/gtest.h>

#include "x/x_rules.h"

using orvane::x::Fate;
using orvane::x::Shown;
using orvane::x::TimelineLayout;

TEST(XRules, APngIsKeptOnlyWithinTheLimitsAndWhenSmallOrFewColoured) {
    constexpr uint64_t MB = 1024 * 1024;
    const struct {
        const char* name;
        int w, h;
        uint64_t bytes;
        // What the colour callback would answer. It is true even in rows that must be recompressed
        // or refused without asking, so a verdict that wrongly relied on it would show.
        bool few_colours;
        Fate fate;
        bool colours_asked;
    } cases[] = {
        {"small and light", 1200, 800, 400'000, false, Fate::Kept, false},
        {"exactly 5 MB, square 4096", 4096, 4096, 5 * MB, false, Fate::Kept, false},
        {"one byte over 5 MB", 4096, 4096, 5 * MB + 1, true, Fate::Recompressed, false},
        {"long side 4097", 4097, 100, 1000, true, Fate::Recompressed, false},
        {"heavier than its pixels", 1000, 1000, 1'000'000, false, Fate::Recompressed, true},
        {"heavier but 256 colours", 1000, 1000, 1'000'000, true, Fate::Kept, true},
        {"one byte lighter than its pixels", 1000, 1000, 999'999, false, Fate::Kept, false},
        {"long side 8192 is only shrunk", 8192, 100, 1000, true, Fate::Recompressed, false},
        {"long side 8193 is refused", 100, 8193, 1000, true, Fate::Refused, false},
    };
    for (const auto& c : cases) {
        bool asked = false;
        // The colour question is passed as a callback so the test can see whether it was put. At
        // 1000x1000 it is asked from 1,000,000 bytes, one per pixel, but not at 999,999.
        const auto v = orvane::x::png_verdict({c.w, c.h}, c.bytes, [&] {
            asked = true;
            return c.few_colours;
        });
        EXPECT_EQ(v.fate, c.fate) << c.name;
        // A reason must be given exactly when the PNG is not kept.
        EXPECT_EQ(v.reason.empty(), c.fate == Fate::Kept) << c.name;
        EXPECT_EQ(asked, c.colours_asked) << c.name;
    }
}

TEST(XRules, TheTimelineShowsTheCentreAtEachLayoutsShape) {
    const struct {
        const char* name;
        double w, h;
        TimelineLayout layout;
        // Expected corners in source pixels. 900x1600 at 3:4 keeps 1200 rows, so 400 are cut, 200
        // from each end; 800x800 for Two keeps 700 columns, from 50 to 750.
        Shown shown;
    } cases[] = {
        {"one wide within 2:1", 1600, 900, TimelineLayout::One, {0, 0, 1600, 900}},
        {"one at 3:4 exactly", 900, 1200, TimelineLayout::One, {0, 0, 900, 1200}},
        {"one taller than 3:4", 900, 1600, TimelineLayout::One, {0, 200, 900, 1400}},
        {"one wider than 2:1", 3000, 1000, TimelineLayout::One, {500, 0, 2500, 1000}},
        {"two of a square", 800, 800, TimelineLayout::Two, {50, 0, 750, 800}},
        {"left of three, wide", 1600, 800, TimelineLayout::ThreeLeft, {450, 0, 1150, 800}},
        {"right of three, square", 1200, 1200, TimelineLayout::ThreeRight, {0, 257, 1200, 943}},
        {"four, tall", 686, 2000, TimelineLayout::Four, {0, 803.9183333333333, 686, 1196.0816666666667}},
    };
    for (const auto& c : cases) {
        const auto shown = orvane::x::timeline_shown(c.w, c.h, c.layout);
        // Ends the test here on an empty result, since the lines below dereference it.
        ASSERT_TRUE(shown) << c.name;
        EXPECT_NEAR(shown->x0, c.shown.x0, 1e-6) << c.name;
        EXPECT_NEAR(shown->y0, c.shown.y0, 1e-6) << c.name;
        EXPECT_NEAR(shown->x1, c.shown.x1, 1e-6) << c.name;
        EXPECT_NEAR(shown->y1, c.shown.y1, 1e-6) << c.name;
    }
    EXPECT_FALSE(orvane::x::timeline_shown(100, 100, TimelineLayout::None));
}

TEST(XRules, LayoutsReadBackFromTheirStoredNames) {
    for (const auto& n : orvane::x::LAYOUTS) EXPECT_EQ(orvane::x::layout_of(n.stored), n.layout) << n.stored;
    // A name outside the table falls back to None.
    EXPECT_EQ(orvane::x::layout_of("5"), TimelineLayout::None);
}

// Sizes read in megabytes down to 0.1 MB and in kilobytes below, one
// decimal each: a small file never reads "0.0 MB".
TEST(XRules, SizesReadInMegabytesOrBelowATenthInKilobytes) {
    // A tenth of a megabyte is 104,857.6 bytes, so 104,857 still reads in kilobytes: 104,857 /
    // 1024 rounds to 102.4.
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {38'587'596, "36.8 MB"}, {5 * 1024 * 1024, "5.0 MB"}, {104'858, "0.1 MB"},  // the first byte at 0.1 MB
        {104'857, "102.4 kB"},   {12'595, "12.3 kB"},         {1'024, "1.0 kB"},    {0, "0.0 kB"},
    };
    for (const auto& c : cases) EXPECT_EQ(orvane::x::size_text(c.bytes), c.text) << c.bytes;
}
