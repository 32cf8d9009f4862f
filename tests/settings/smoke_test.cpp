/*
 * Checks that a clone keeps the fill's alpha at its last pixel.
 */
#include <gtest/gtest.h>
#include "imaging/image.h"
TEST(Image, FillAndClone) {
    orvane::Image a(3, 2, orvane::rgba(1, 2, 3, 4));
    orvane::Image b = a.clone();
    EXPECT_EQ(b.at(2, 1)[3], 4);
}
