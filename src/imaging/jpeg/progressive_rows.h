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
// entropy-decoded on five threads into one set of coefficients, the AC by
// our own decoder (jpeg/ac_scans.h) but a last luma scan, which libjpeg
// reads while the rows come out. `decoded(rows)` is called each time rows [0, rows) are in, up to
// the last band, which is told only once the file is read to its end; what
// it throws is passed on.
//
// Not complete, with the rows told so far, for every other file (nothing
// told) and for the first warning or error of libjpeg or refusal of our own
// decoder: the general decoder is then the one to give its verdict and the
// rows after those told. The rows told are those that decoder gives too, as
// they came from the same coefficients before the fault.
//
// With FileBytes::let_go the memory of the file's bytes already read is
// given back as the rows come (it reads as zeros afterwards): for bytes
// read for this decode alone.
enum class FileBytes { kept, let_go };
RowsDecoded decode_progressive_rows(std::span<const uint8_t> file, Image& into,
                                    const std::function<void(int rows)>& decoded, FileBytes bytes = FileBytes::kept);

}  // namespace orvane::jpeg
