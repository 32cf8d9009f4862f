#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::jpeg {

// A progressive JPEG cut in two streams that libjpeg decodes apart, so that
// two threads share the entropy decoding:
// - `main`: the DC scans and the first component's AC scans;
// - `chroma`: the other components' AC scans (empty for a grey picture).
// Each is a list of pieces of the file to be read one after the other: SOI,
// every other segment of the file (tables, restart interval, frame, APPn,
// COM) where it stood, so that the tables in force at each scan are the
// file's own, the stream's scans, EOI. libjpeg warns of the chroma stream's
// AC scans that come without a DC scan (JWRN_BOGUS_PROGRESSION for
// coefficient 0); nothing else about them is amiss.
using Pieces = std::vector<std::span<const uint8_t>>;

struct ScanSplit {
    Pieces main;
    Pieces chroma;
    int main_scans = 0;  // how many scans `main` holds
};

// The split of an 8-bit Huffman-coded progressive JPEG with one or three
// components whose scans follow libjpeg's rules of progression and leave
// coefficients 0 to 9 of every component complete, so that libjpeg does
// not smooth its blocks (which looks across the whole picture). Nothing for
// any other file, nor for one whose markers are not all where they belong
// up to EOI, nor for one that holds what this split does not know (DNL,
// arithmetic coding, another frame type, bytes between segments): the
// general decoder is the one for those.
// The pieces are views of `file`.
std::optional<ScanSplit> split_scans(std::span<const uint8_t> file);

}  // namespace orvane::jpeg
