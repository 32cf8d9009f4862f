#include <gtest/gtest.h>

#include "ui/window_geometry.h"

using namespace orvane;

TEST(WindowGeometry, FormatsAndParsesSignedCoordinates) {
    EXPECT_EQ(format_geometry({480, 320, -1500, 200}), "480x320+-1500+200");
    EXPECT_EQ(format_position({-1200, 80}), "+-1200+80");
    const auto g = parse_geometry("480x320+-1500+200");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, -1500);
    EXPECT_EQ(g->w, 480);
    const auto p = parse_position("+-1200-80");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->y, -80);
    // Each parser refuses on its own; a string only one of them would take is not here.
    for (const char* bad : {"", "480x320+1+2x", "480x320+1", "480x320 1+2", "+1+2", "x320+1+2", "480x320+1+2 ",
                            "1+2", "480x320++1+2", "480x320+1+2+3", "480x320+1+99999999999",
                            "99999999999x320+1+2", "480x-3+1+2"}) {
        EXPECT_FALSE(parse_geometry(bad)) << bad;
        EXPECT_FALSE(is_geometry_visible(bad, {ScreenRect{0, 0, 1920, 1080}, 1920, 1080})) << bad;
    }
    for (const char* bad : {"", "+1", "++1+2", "+-+1+2", "+1+2+3", "+1+99999999999", "+99999999999+1", "1+2",
                            "+1+2 ", "480x320+1+2", "+1+2x"}) {
        EXPECT_FALSE(parse_position(bad)) << bad;
        EXPECT_FALSE(is_pos_visible(bad, {ScreenRect{0, 0, 1920, 1080}, 1920, 1080})) << bad;
    }
    EXPECT_FALSE(is_pos_visible("+10", {ScreenRect{0, 0, 1920, 1080}, 1920, 1080}));
}

TEST(WindowGeometry, MainWindowRuleLetsBoundsPass) {
    const Desktop two_monitors{ScreenRect{-1920, 0, 3840, 1080}, 1920, 1080};
    const Desktop primary_only{std::nullopt, 1920, 1080};
    const struct {
        const char* geo;
        bool on_virtual, on_primary;
    } cases[] = {
        {"480x320+-1500+200", true, false},
        {"480x320+-2350+0", true, false},    // right edge exactly 50 px inside the left bound
        {"480x320+-2351+0", false, false},
        {"480x320+1870+0", true, true},      // left edge exactly 50 px before the right bound
        {"480x320+1871+0", false, false},
        {"480x320+100+-30", true, false},    // top 30 px above the screen, bottom well inside
        {"480x320+100+-10", true, true},
        {"480x320+100+1030", true, true},
        {"480x320+100+1031", false, false},
        {"480x320+100+-311", false, false},  // bottom edge 9 px below the top
        {"1975x320+0+0", true, false},       // wider than the screen it would sit on
        {"3841x320+-1920+0", false, false},
        {"480x1081+0+0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_geometry_visible(c.geo, two_monitors), c.on_virtual) << c.geo;
        EXPECT_EQ(is_geometry_visible(c.geo, primary_only), c.on_primary) << c.geo;
    }
}

TEST(WindowGeometry, DialogRuleIsStrict) {
    const Desktop virt{ScreenRect{-1920, 0, 3840, 1080}, 1920, 1080};
    const Desktop primary_only{std::nullopt, 1920, 1080};
    const struct {
        const char* pos;
        bool on_virtual, on_primary;
    } cases[] = {
        {"+-1970+100", false, false}, {"+-1969+100", true, false}, {"+-1200+80", true, false},
        {"+-50+100", true, false},    {"+-49+100", true, true},    {"+1869+100", true, true},
        {"+1870+100", false, false},  {"+100+-10", false, false},  {"+100+-9", true, true},
        {"+100+1029", true, true},    {"+100+1030", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_pos_visible(c.pos, virt), c.on_virtual) << c.pos;
        EXPECT_EQ(is_pos_visible(c.pos, primary_only), c.on_primary) << c.pos;
    }
}

TEST(WindowGeometry, CentresOnParentAndStaysInsideTheArea) {
    const ScreenRect area{0, 0, 1920, 1040};  // a 1080 px screen above a 40 px task bar
    const struct {
        ScreenRect parent;
        int ww, wh;
        int x, y;
    } cases[] = {
        {{100, 100, 480, 320}, 200, 101, 240, 209},
        {{100, 100, 480, 320}, 201, 100, 239, 210},   // odd difference rounds down
        {{-1500, 200, 480, 320}, 200, 100, 0, 310},   // parent on a monitor to the left
        {{1800, 1000, 480, 320}, 300, 200, 1620, 840},  // the task bar is not covered
        {{0, 0, 480, 320}, 2000, 1200, 0, 0},         // larger than the screen: top-left stays in reach
    };
    for (const auto& c : cases) {
        const Position p = center_on_parent(c.parent, c.ww, c.wh, area);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(WindowGeometry, KeepInsideMovesAFrameTheLeastNeeded) {
    const ScreenRect area{-1280, 0, 3200, 1040};  // a monitor left of the primary one
    const struct {
        ScreenRect frame;
        int x, y;
    } cases[] = {
        {{100, 100, 400, 300}, 100, 100},      // inside: unchanged
        {{236, -8, 900, 700}, 236, 0},         // title bar above the top
        {{1800, 900, 400, 300}, 1520, 740},    // past the right and the bottom
        {{-1400, 50, 400, 300}, -1280, 50},    // past the left monitor's edge
        {{500, 500, 4000, 1200}, -1280, 0},    // larger than the area
    };
    for (const auto& c : cases) {
        const ScreenRect r = keep_inside(c.frame, area);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.w, c.frame.w);
        EXPECT_EQ(r.h, c.frame.h);
    }
}

TEST(WindowGeometry, DefaultMainWindowIsCentredOnThePrimaryScreen) {
    const Geometry g = default_main_geometry(480, 320, Desktop{std::nullopt, 1921, 1081});
    EXPECT_EQ(format_geometry(g), "480x320+720+380");
    EXPECT_EQ(format_geometry(default_main_geometry(480, 320, Desktop{std::nullopt, 400, 300})), "480x320+-40+-10");
}
