#pragma once

#include <array>
#include <condition_variable>
#include <mutex>

#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>

namespace orvane::jpeg {

// How far the first AC scans decoded on other threads have got, per
// component and coefficient, in rows of blocks: a refinement of those
// coefficients can then follow right behind them instead of waiting for
// their streams to end. Writers are the streams of first scans; each says
// when it ends, read through or not.
class FirstScansPassed {
public:
    // One more stream of first scans under way; call before it starts.
    void writer_started();
    void writer_ended();

    // Coefficients ss to se (zigzag order) of `component` are in for block
    // rows [0, rows).
    void passed(int component, int ss, int se, JDIMENSION rows);

    // Waits until they are; false when every writer has ended and they are
    // not (a stream stopped at damaged data).
    bool wait(int component, int ss, int se, JDIMENSION rows);

private:
    JDIMENSION least(int component, int ss, int se) const;

    std::mutex lock_;
    std::condition_variable changed_;
    int writers_ = 0;
    std::array<std::array<JDIMENSION, DCTSIZE2>, MAX_COMPONENTS> rows_{};
};

}  // namespace orvane::jpeg
