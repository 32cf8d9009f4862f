#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>

namespace orvane::jpeg {

// How far the AC scans decoded on other threads have got, per component,
// coefficient and bit, in rows of blocks: a refinement can then follow
// right behind the scans it refines instead of waiting for them to end.
// Writers are the streams that say here how far they have got; each says
// when it ends, and whether it read its scans through.
class ScansPassed {
public:
    // Every writer is counted before any starts, so that those waiting can
    // tell when none is left to go on.
    explicit ScansPassed(int writers) : writers_(writers) {}
    ScansPassed(const ScansPassed&) = delete;
    ScansPassed& operator=(const ScansPassed&) = delete;
    void writer_ended(bool read_through);

    // Coefficients ss to se (zigzag order) of `component` are in down to bit
    // `al` for block rows [0, rows).
    void passed(int component, int ss, int se, int al, JDIMENSION rows);

    // Waits until they are in down to bit `ah` for block rows [0, rows).
    // False once a writer has stopped short, or once every writer still
    // under way waits too.
    bool wait(int component, int ss, int se, int ah, JDIMENSION rows);

private:
    static constexpr int BITS = 14;  // al is at most 13

    struct Need {
        int component, ss, se, ah;
        JDIMENSION rows;
    };
    bool met(const Need& need) const;
    // Every writer under way waits for what none of them will bring.
    bool stuck() const;

    std::mutex lock_;
    std::condition_variable changed_;
    int writers_;
    std::vector<const Need*> waiting_;
    bool stopped_ = false;
    std::array<std::array<std::array<JDIMENSION, BITS>, DCTSIZE2>, MAX_COMPONENTS> rows_{};
};

}  // namespace orvane::jpeg
