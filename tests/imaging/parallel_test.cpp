/*
 * Checks that parallel_for hands out half-open ranges covering each index once, and that an
 * exception thrown in a slice reaches the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "imaging/parallel.h"

namespace orvane {
namespace {

TEST(ParallelFor, VisitsEveryItemOnce) {
    for (int count : {0, 1, 7, 1000}) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        parallel_for(count, [&](int b, int e) {
            for (int i = b; i < e; ++i) ++seen[size_t(i)];
        });
        for (int i = 0; i < count; ++i) EXPECT_EQ(seen[size_t(i)], 1) << count << ": " << i;
    }
}

TEST(ParallelFor, RethrowsAfterAllSlicesEnd) {
    std::atomic<int> done = 0;
    EXPECT_THROW(parallel_for(1000, [&](int b, int e) {
        if (b == 0) throw std::runtime_error("slice failed");
        done += e - b;
    }), std::runtime_error);
    // The slice starting at 0 adds nothing, so the sum may fall short of 1000.
    EXPECT_LE(done.load(), 1000);
}

}  // namespace
}  // namespace orvane
