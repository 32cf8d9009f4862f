#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::deflate {

// Room needed by zlib_compress() for `size` input bytes.
size_t zlib_bound(size_t size);

// Compresses `size` bytes at libdeflate `level` into one zlib stream at
// `out` (zlib_bound(size) bytes of room) and returns its length. Large
// inputs are cut into parts that are compressed on separate cores and
// joined (see make_joinable), at the cost of each part starting with an
// empty window. Throws std::bad_alloc when out of memory.
size_t zlib_compress(const uint8_t* in, size_t size, uint8_t* out, int level);

// Turns a complete raw deflate stream of `size` bytes into one that another
// raw deflate stream may follow: its last block loses the final flag and an
// empty stored block is appended, which ends on a byte boundary. `stream`
// needs 5 bytes of room after `size`; returns the new length. Finding the
// last block means reading every block up to it (about a third of the time
// the compression took). Throws std::runtime_error for a malformed stream.
size_t make_joinable(uint8_t* stream, size_t size);

}  // namespace orvane::deflate
