#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::jpeg {

// A progressive JPEG cut in streams decoded apart, so that threads share
// the entropy decoding:
// - `main`: the DC scans, which libjpeg reads before the rows come out;
// - `chroma`: the other components' AC scans (empty for a grey picture);
// - `luma_low`: the first component's first AC scan, `luma_detail` its other
//   first AC scans, `luma_refinements` each of its refinements apart: the
//   first two need nothing but their own scans, each refinement follows the
//   scans it refines, row by row;
// everything but `main` is read by jpeg/ac_scans.h. Each is a list of
// pieces of the file to be read one after the other: SOI, every other
// segment of the file (tables, restart interval, frame, APPn, COM) where it
// stood, so that the tables in force at each scan are the file's own, the
// stream's scans, EOI; empty where the stream has no scans.
using Pieces = std::vector<std::span<const uint8_t>>;

struct ScanSplit {
    Pieces main, chroma, luma_low, luma_detail;
    std::vector<Pieces> luma_refinements;  // in the file's order
    int main_scans = 0;                    // how many scans `main` holds
};

// The split of an 8-bit Huffman-coded progressive JPEG with one or three
// components whose scans follow libjpeg's rules of progression, send each AC
// coefficient first only once, and leave coefficients 0 to 9 of every
// component complete, so that libjpeg does not smooth its blocks (which
// looks across the whole picture). Nothing for any other file, nor for one
// whose markers are not all where they belong up to EOI, nor for one that
// holds what this split does not know (DNL, arithmetic coding, another
// frame type, bytes between segments): the general decoder is the one for
// those.
// The pieces are views of `file`.
std::optional<ScanSplit> split_scans(std::span<const uint8_t> file);

}  // namespace orvane::jpeg
