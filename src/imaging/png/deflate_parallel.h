#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct orvane_libdeflate_compressor;

namespace orvane::deflate {

// libdeflate 1.14's compressor, built in (third_party/libdeflate): its
// streams are the system's libdeflate 1.14's, byte for byte, and it tells
// where its final block lies.
struct CompressorFree {
    void operator()(orvane_libdeflate_compressor* c) const;
};
using Compressor = std::unique_ptr<orvane_libdeflate_compressor, CompressorFree>;

// A compressor at `level` (0 to 12); null when out of memory.
Compressor new_compressor(int level);

// The most compress() writes for `n` bytes, joinable or not.
size_t bound(size_t n);

// How a stream ends: as a whole, or so that another raw deflate stream may
// follow it: its final block loses the final flag, and an empty stored
// block, which ends on a byte boundary, follows it.
//
// Joining is what lets the PNG writer deflate parts on all cores, each band
// at its own level (what that costs and saves: README.md).
enum class Ending { whole, joinable };

// Deflates the `n` bytes at `in` into one raw deflate stream at `out`, which
// has room for `room` bytes; returns its length, 0 where it did not fit.
size_t compress(orvane_libdeflate_compressor* c, const uint8_t* in, size_t n, uint8_t* out, size_t room,
                Ending ending = Ending::whole);

}  // namespace orvane::deflate
