#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvane {

// Memory for rasters and large work buffers. On Linux, blocks of 2 MB and
// more are aligned to 2 MB and marked for transparent huge pages: touching a
// fresh 4 KB page costs a fault, and for a 70 MB photograph the faults
// alone took longer than decoding it (measured 0.6 to 1 s per 100 MB on a
// virtual machine, 30 ms with huge pages). Freed blocks of preview size are
// kept for reuse: the placement preview's rebuild (watermark at 50 % of a
// 5640-pixel width) takes 98 ms with them and 115 to 129 ms without, and a
// dozen rebuilds spend 0.1 s instead of 0.8 s in the kernel (2 cores,
// `build/bench/watermark_pipeline --benchmark_filter=PlacementPreview`
// against a build that frees every block at once). Kept from 4 MB up
// rather than 12 MB, the PNG encoder's part buffers are reused too: the
// 17.9 MP photograph's job in a running process (`orvane_compose --repeat
// 7`, 56 jobs each, in turn) went from 619 to 586 ms, its peak from 234 to
// 210 MB, and 8 drops on the window peaked at 468 MB instead of 499 MB.
// Throws std::bad_alloc.
void* allocate_large(size_t bytes);
void free_large(void* block) noexcept;

// Gives the whole pages inside [from, from + bytes) of a block back to the
// system: they read as zeros afterwards and cost no memory until written
// again. Only where the system allows it (Linux); elsewhere nothing happens.
void release_pages(void* from, size_t bytes) noexcept;

// Hands pages over from a block being read front to back to a block being
// written front to back: the giver's pages that were read go, in whole
// huge pages, to the taker's that are about to be written, so that writing
// those costs no fresh memory (on a virtual machine, clearing a fresh page
// can cost more than the work that fills it). Read pages that find no
// room are given back as release_pages does; either way what was read
// reads as zeros afterwards. Moving is for Linux; elsewhere the read pages
// are only given back.
class PageHandover {
public:
    PageHandover(uint8_t* giver, size_t giver_bytes, uint8_t* taker, size_t taker_bytes);
    // The giver's bytes before `read` are done with; the taker's before
    // `written` are written, and those up to `next` are written next.
    void advance(uint8_t* read, const uint8_t* written, const uint8_t* next) noexcept;

private:
    uint8_t* read_from_;  // the giver's first byte not yet handed over
    uint8_t* giver_end_;
    uint8_t* taker_free_;  // the taker's first byte that may take pages
    uint8_t* taker_end_;
};

struct LargeFree {
    void operator()(void* block) const noexcept { free_large(block); }
};

// An uninitialised array of n trivially constructible values.
template <class T>
using LargeBuffer = std::unique_ptr<T[], LargeFree>;

template <class T>
LargeBuffer<T> large_buffer(size_t n) {
    return LargeBuffer<T>(static_cast<T*>(allocate_large(n * sizeof(T))));
}

}  // namespace orvane
