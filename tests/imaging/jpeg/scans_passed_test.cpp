// Refinements waiting for the scans they refine, on threads of their own.
#include <gtest/gtest.h>

#include <thread>

#include "imaging/jpeg/scans_passed.h"

namespace orvane {
namespace {

// A refinement of coefficients 1 to 63 from bit 2 to bit 1, over 4 rows.
TEST(ScansPassed, ARefinementFollowsTheScansItRefines) {
    jpeg::ScansPassed progress(3);
    bool refined = false;
    std::jthread refinement([&] {
        refined = progress.wait(0, 1, 63, 2, 4);
        progress.writer_ended(refined);
    });
    std::jthread low([&] {
        for (JDIMENSION rows = 1; rows <= 4; ++rows) progress.passed(0, 1, 5, 2, rows);
        progress.writer_ended(true);
    });
    for (JDIMENSION rows = 1; rows <= 4; ++rows) progress.passed(0, 6, 63, 2, rows);
    progress.writer_ended(true);
    refinement.join();
    EXPECT_TRUE(refined);
}

// Where what they wait for can no longer come, waiters go on, refused,
// instead of waiting for ever.
TEST(ScansPassed, WaitersGoOnWhenWhatTheyWaitForCannotCome) {
    struct Case {
        const char* name;
        bool last_writer_reads_through;
        JDIMENSION rows_it_passes;
    };
    const Case cases[] = {
        {"the scan refined stops short", false, 2},
        {"every writer left waits too", true, 0},
    };
    for (const Case& c : cases) {
        jpeg::ScansPassed progress(3);
        bool first = true, second = true;
        std::jthread a([&] {
            first = progress.wait(0, 1, 63, 1, 4);
            progress.writer_ended(first);
        });
        std::jthread b([&] {
            second = progress.wait(0, 1, 63, 2, 4);
            progress.writer_ended(second);
        });
        if (c.rows_it_passes) progress.passed(0, 1, 63, 3, c.rows_it_passes);
        progress.writer_ended(c.last_writer_reads_through);
        a.join(), b.join();
        EXPECT_FALSE(first) << c.name;
        EXPECT_FALSE(second) << c.name;
    }
}

}  // namespace
}  // namespace orvane
