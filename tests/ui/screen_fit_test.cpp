/*
 * Checks the picture size left over once the rest of a dialog has taken its share of the room.
 */
#include <gtest/gtest.h>

#include "ui/screen_fit.h"

using orvane::picture_room;

// Laptop screens less their task bars and a 30 px title bar with 1 px sides.
TEST(ScreenFit, PictureShrinksToLeaveRoomForTheRestOfTheDialog) {
    const QSize max{900, 600};
    const struct {
        const char* screen;
        QSize room, rest, picture;
    } cases[] = {
        {"1920 x 1040: the whole maximum", {1918, 1009}, {32, 180}, {900, 600}},
        {"1366 x 728", {1364, 697}, {32, 180}, {900, 517}},
        {"1280 x 693 (1920 x 1080 at 150 %)", {1278, 662}, {32, 180}, {900, 482}},
        {"narrower than the maximum", {800, 1000}, {32, 180}, {768, 600}},
        {"no room at all keeps one pixel", {20, 100}, {32, 180}, {1, 1}},
    };
    // Each axis is limited separately, without keeping proportions: 697 - 180 leaves 517 rows
    // while the width stays at 900, and 20 - 32 is negative, so it becomes 1.
    for (const auto& c : cases) EXPECT_EQ(picture_room(max, c.rest, c.room), c.picture) << c.screen;
}
