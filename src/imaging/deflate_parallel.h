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
// last block means reading every block up to it (about two fifths of the
// time libdeflate's level 1 took to write it). Throws std::runtime_error for a malformed stream.
//
// Joining is what lets the PNG writer deflate parts on both cores, each
// band at its own level. Against one whole-buffer libdeflate call at one
// level it saves 27 % of the PNG encoding of the 17.9 MP photograph (0.50 s
// against 0.69 s, for 24 % more CPU time), 33 % on a 4800 x 2700 gradient
// wallpaper (0.30 s against 0.45 s) and 11 % of the photograph's whole job
// (1.47 s against 1.66 s); 2 cores, `build/bench/png_encode IMAGE` and
// `build/bench/orvane_compose PHOTO LOGO OUT.png`.
size_t make_joinable(uint8_t* stream, size_t size);

}  // namespace orvane::deflate
