/*
 * Gathers output of unknown length: a writer fills the span from room(), reports the count through
 * wrote(), and reads everything back as views or one string.
 */
#include "imaging/byte_blocks.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {
constexpr size_t FIRST_BLOCK = size_t(64) << 10;
}

std::span<char> ByteBlocks::room() {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
        // Every earlier block is full here, so capacities run 64, 64, 128, 256 KiB.
        const size_t capacity = std::max(FIRST_BLOCK, size_);
        // Left uninitialised: its pages stay untouched until written.
        blocks_.push_back({large_buffer<char>(capacity), capacity, 0});
    }
    Block& last = blocks_.back();
    return {last.data.get() + last.used, last.capacity - last.used};
}

void ByteBlocks::wrote(size_t count) {
    // Needs a prior room(), as back() on no blocks is undefined, and a count within its span.
    blocks_.back().used += count;
    size_ += count;
}

void ByteBlocks::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::span<char> free = room();
        // Bytes beyond this block's room go to the next.
        const size_t n = std::min(free.size(), bytes.size());
        std::memcpy(free.data(), bytes.data(), n);
        wrote(n);
        bytes.remove_prefix(n);
    }
}

std::vector<std::string_view> ByteBlocks::pieces() const {
    std::vector<std::string_view> out;
    // The views point into the blocks, so they must not outlive them.
    for (const Block& b : blocks_) out.emplace_back(b.data.get(), b.used);
    return out;
}

std::string ByteBlocks::joined() const {
    std::string out;
    out.reserve(size_);
    for (const Block& b : blocks_) out.append(b.data.get(), b.used);
    return out;
}

}  // namespace orvane
