#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "imaging/image.h"

namespace orvane::jpeg {

struct RowsDecoded {
    bool complete = false;  // every row is in and the file was read to its end without a fault
    int told = 0;           // rows [0, told) are in and were told final
};

// Decodes a progressive JPEG without a colour profile that jpeg/scan_split.h
// splits, into `into` (its size) as opaque RGBA, the same bytes as libjpeg's
// own decode of the whole file with its defaults gives: the scans are
// entropy-decoded on several threads into one set of coefficients, the DC
// by libjpeg, the AC by our own decoder (jpeg/ac_scans.h), the luma's
// refinements each on a thread of its own right behind the scans they
// refine; then libjpeg makes the rows. `decoded(rows)` is called each time
// rows [0, rows) are in, in bands; what it throws is passed on.
//
// Not complete, with the rows told so far, for every other file (nothing
// told) and for the first error of libjpeg, its first warning but the
// harmless ones (jpeg/errors.h), or a refusal of our own decoder: the
// general decoder is then the one to give its verdict and the rows after
// those told. The file is read to its end before the first row,
// so a fault in it comes before any row is told.
//
// With FileBytes::let_go the memory of the file's bytes is given back once
// they are all read, before the rows (it reads as zeros afterwards): for
// bytes read for this decode alone.
enum class FileBytes { kept, let_go };
RowsDecoded decode_progressive_rows(std::span<const uint8_t> file, Image& into,
                                    const std::function<void(int rows)>& decoded, FileBytes bytes = FileBytes::kept);

}  // namespace orvane::jpeg
