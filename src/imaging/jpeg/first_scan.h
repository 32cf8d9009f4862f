#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/image.h"

namespace orvane::jpeg {

struct FirstScan {
    Image pixels;                      // opaque RGBA as stored: no orientation, no colour profile applied
    Size size;                         // of the whole picture as stored
    std::vector<uint8_t> icc_profile;  // the embedded colour profile; empty without one
    bool grey = false;                 // one grey component, which a grey profile describes
};

// The start of a progressive JPEG, for a look at the picture long before the
// whole file is decoded: its scans are read up to the one that completes the
// DC coefficients (the 8 x 8 block averages) of every component, and the
// picture comes out at 1/8 of each side, one pixel per block: rounded up,
// where the picture's last blocks at its right and bottom edges are cut
// short (their averages take the edge's pixels as repeated to fill the
// block). A complete file gives the same at that scale but for the
// lowest DC bits, which later scans may still refine (successive
// approximation), and the chroma detail finer than its blocks.
//
// Nothing comes back for a baseline JPEG (its scaled decode is quick
// already), a CMYK or YCCK one, a file without complete DC scans, and data
// that is damaged or ends anywhere up to the end of the scans read, even
// where libjpeg would only warn: the full decode is the one to say what is
// wrong. The scans after those read are not looked at. Never throws but
// std::bad_alloc.
std::optional<FirstScan> read_first_scan(std::span<const uint8_t> file);

}  // namespace orvane::jpeg
