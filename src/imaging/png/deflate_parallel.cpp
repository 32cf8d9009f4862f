#include "imaging/png/deflate_parallel.h"

#include <cstring>

#include "third_party/libdeflate/compressor.h"

namespace orvane::deflate {
namespace {

constexpr size_t JOIN = 5;  // at most one byte for the stored block's header, then its lengths

// Clears the final flag of the stream's final block, whose header starts at
// bit `header` and which ends at bit `end`, and appends an empty stored
// block; returns the new length.
size_t join(uint8_t* stream, size_t header, size_t end) {
    stream[header / 8] &= uint8_t(~(1u << (header % 8)));
    size_t n = (end + 7) / 8;
    const int used_in_last = int(end % 8);
    if (used_in_last) stream[n - 1] &= uint8_t((1u << used_in_last) - 1);  // zero padding: the next header
    // The stored block's 3-bit header (not final, type 0) goes into the
    // padding when it fits, else into one more zero byte; its length fields
    // start at the next byte boundary.
    if (used_in_last == 0 || used_in_last > 5) stream[n++] = 0;
    const uint8_t empty[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(stream + n, empty, 4);
    return n + 4;
}

}  // namespace

void CompressorFree::operator()(orvane_libdeflate_compressor* c) const { libdeflate_free_compressor(c); }

Compressor new_compressor(int level) { return Compressor(libdeflate_alloc_compressor(level)); }

size_t bound(size_t n) { return libdeflate_deflate_compress_bound(nullptr, n) + JOIN; }

size_t compress(orvane_libdeflate_compressor* c, const uint8_t* in, size_t n, uint8_t* out, size_t room,
                Ending ending) {
    if (ending == Ending::whole) return libdeflate_deflate_compress(c, in, n, out, room);
    if (room < JOIN) return 0;
    if (libdeflate_deflate_compress(c, in, n, out, room - JOIN) == 0) return 0;
    size_t header = 0, end = 0;
    libdeflate_final_block_bits(c, &header, &end);
    return join(out, header, end);
}

}  // namespace orvane::deflate
