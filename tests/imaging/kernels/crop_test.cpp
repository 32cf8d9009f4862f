/*
 * Checks that crop_image copies the right pixels and refuses bad ranges, using pictures whose
 * pixels tell their own position.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/kernels/crop.h"
#include "support/image_fixtures.h"

using orvane::crop_image;
using orvane::testing::Point;
using orvane::testing::position_at;
using orvane::testing::position_image;

TEST(CropImage, TakesTheColumnsAndRowsBeforeTheEnd) {
    const orvane::Image src = position_image(300, 280);
    // The last two arguments lie one past the end: 300 - 257 = 43 columns, 264 - 3 = 261 rows.
    const orvane::Image part = crop_image(src, 257, 3, 300, 264);
    ASSERT_EQ(part.width(), 43);
    ASSERT_EQ(part.height(), 261);
    EXPECT_EQ(position_at(part, 0, 0), (Point{257, 3}));
    EXPECT_EQ(position_at(part, 42, 260), (Point{299, 263}));
}

TEST(CropImage, RefusesRangesOutsideOrEmpty) {
    const orvane::Image src = position_image(10, 10);
    EXPECT_THROW(crop_image(src, -1, 0, 5, 5), std::invalid_argument);
    EXPECT_THROW(crop_image(src, 0, 0, 11, 5), std::invalid_argument);
    // Start equals end, so no column is left.
    EXPECT_THROW(crop_image(src, 4, 0, 4, 5), std::invalid_argument);
}
