// Pages handed over from a block being read to one being written: what was
// read reads as zeros, what was written stays, and on Linux the pages about
// to be written are the giver's, so writing them faults no fresh memory.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/pixel_memory.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace orvane {
namespace {

constexpr size_t MB = size_t(1) << 20;

bool all_bytes(const uint8_t* p, size_t n, uint8_t value) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != value) return false;
    return true;
}

#ifdef __linux__
long faults_of_this_thread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}
#endif

TEST(PageHandover, ReadPagesGoToTheRowsWrittenNextAndReadAsZeros) {
    const LargeBuffer<uint8_t> giver = large_buffer<uint8_t>(13 * MB), taker = large_buffer<uint8_t>(9 * MB);
    std::memset(giver.get(), 0xA7, 13 * MB);
    std::memset(taker.get(), 0x3C, 1 * MB);  // written so far
    PageHandover handover(giver.get(), 13 * MB, taker.get(), 9 * MB);

    // Read up to 9 MB: the whole huge pages before it are done with; the
    // taker's rows from 1 MB to 5 MB are written next.
    handover.advance(giver.get() + 9 * MB, taker.get() + 1 * MB, taker.get() + 5 * MB);
    EXPECT_TRUE(all_bytes(taker.get(), 1 * MB, 0x3C)) << "what was written stays";
#ifdef __linux__
    EXPECT_TRUE(all_bytes(giver.get(), 8 * MB, 0)) << "what was read reads as zeros";
    const long before = faults_of_this_thread();
#endif
    std::memset(taker.get() + 2 * MB, 0x11, 4 * MB);
#ifdef __linux__
    EXPECT_EQ(faults_of_this_thread(), before) << "the rows written next have the giver's pages";
#endif
    EXPECT_TRUE(all_bytes(giver.get() + 9 * MB, 4 * MB, 0xA7)) << "what was not read stays";

    handover.advance(giver.get() + 13 * MB, taker.get() + 6 * MB, taker.get() + 9 * MB);
#ifdef __linux__
    EXPECT_TRUE(all_bytes(giver.get(), 13 * MB, 0)) << "read to its end, all of it is let go";
#endif
    EXPECT_TRUE(all_bytes(taker.get() + 2 * MB, 4 * MB, 0x11));
}

}  // namespace
}  // namespace orvane
