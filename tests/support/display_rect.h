#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "dialogs/crop/selection.h"

namespace orvane {

// How failures show a selection.
inline void PrintTo(const DisplayRect& r, std::ostream* os) {
    *os << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}

}  // namespace orvane

// For selections whose corners come out of a division.
inline void expect_rect_near(const orvane::DisplayRect& got, const orvane::DisplayRect& want) {
    EXPECT_NEAR(got.x0, want.x0, 1e-6) << ::testing::PrintToString(got);
    EXPECT_NEAR(got.y0, want.y0, 1e-6) << ::testing::PrintToString(got);
    EXPECT_NEAR(got.x1, want.x1, 1e-6) << ::testing::PrintToString(got);
    EXPECT_NEAR(got.y1, want.y1, 1e-6) << ::testing::PrintToString(got);
}
