#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct libdeflate_compressor;

namespace orvane::deflate {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const;
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A libdeflate compressor at `level`; null when out of memory.
Compressor new_compressor(int level);

// Turns a complete raw deflate stream of `size` bytes into one that another
// raw deflate stream may follow: its last block loses the final flag and an
// empty stored block is appended, which ends on a byte boundary. `stream`
// needs 5 bytes of room after `size`; returns the new length. Finding the
// last block means reading every block up to it. Throws std::runtime_error
// for a malformed stream.
//
// Joining is what lets the PNG writer deflate parts on all cores, each band
// at its own level (what that costs and saves: README.md).
size_t make_joinable(uint8_t* stream, size_t size);

}  // namespace orvane::deflate
