#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/png/faults.h"

namespace orvane::png {

struct Decoded {
    Image pixels;
    std::vector<uint8_t> icc_profile;  // the embedded colour profile, inflated; empty without one
    bool grey = false;                 // stored as grey levels, which a grey profile describes
    int orientation = 1;               // EXIF orientation 1 to 8 from eXIf; 1 without
};

// Decodes any PNG with one whole-buffer inflate: every colour type and bit
// depth, interlaced or not, transparency from tRNS. The pixels are 8-bit RGBA
// with straight alpha: grey spread to all three channels, 16-bit samples cut
// to their high byte (as libpng's strip_16 and libvips' cast do; the images
// downstream hold 8 bits). Gamma and chromaticity chunks are ignored, as the
// general decoders ignore them; the colour profile and the orientation are
// handed back for the caller to apply.
//
// It reads and refuses what libpng reads and refuses: a file that ends after
// whole image data without its IEND chunk is read; so is image data followed
// by more data or a bad zlib checksum once every row is whole, a palette
// longer than the bit depth indexes (the extra entries are dropped), pixel
// indices past the palette (opaque black) and tRNS colour keys with bits above
// the depth (the low bits count). Misplaced or duplicate ancillary chunks are
// ignored.
//
// Throws Error, naming its Fault, for a malformed file: no PNG signature,
// truncated, a chunk length past the end, a bad CRC on a critical chunk (an
// ancillary chunk with a bad CRC is skipped), an unknown critical chunk, a
// missing or repeated critical chunk, invalid header values, or image data
// that does not inflate and unfilter to every row the header promises.
// `check_size` sees the header's size before any pixel memory is taken and
// may throw to refuse it.
Decoded read_png(std::span<const uint8_t> file, const std::function<void(Size)>& check_size);

// The stored size and the EXIF orientation, from the chunks before the image
// data: the start of a file is enough. Throws Error like read_png, with
// Fault::truncated when `file` ends before the image data.
struct Info {
    Size size;
    int orientation = 1;
};
Info read_png_info(std::span<const uint8_t> file);

}  // namespace orvane::png
