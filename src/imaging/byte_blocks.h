#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/pixel_memory.h"

namespace orvane {

// Bytes made in order, kept in blocks that never move, each new block as
// large as all before it. Growing copies nothing and touches no memory
// ahead of what is written, where a doubling string copies and zero-fills
// on every growth: for an encoder's output of megabytes that was most of
// the fresh memory it cost. Blocks of megabytes are pixel memory: huge
// pages, and from 4 MB on kept for the next encoder.
class ByteBlocks {
public:
    // Free room at the end: what is left of the last block, or a new block.
    // Throws std::bad_alloc.
    std::span<char> room();
    // The first `count` bytes of the last room() were written.
    void wrote(size_t count);
    void append(std::string_view bytes);

    size_t size() const { return size_; }
    // The bytes of each block, in order.
    std::vector<std::string_view> pieces() const;
    std::string joined() const;

private:
    struct Block {
        LargeBuffer<char> data;
        size_t capacity = 0, used = 0;
    };
    std::vector<Block> blocks_;
    size_t size_ = 0;
};

}  // namespace orvane
