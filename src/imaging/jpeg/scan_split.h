#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::jpeg {

// A progressive JPEG cut in streams that libjpeg decodes apart, so that
// threads share the entropy decoding:
// - `main`: the DC scans and the first component's AC scans but those below;
// - `chroma`: the other components' AC scans (empty for a grey picture);
// - `luma_detail`: the first component's first AC scans after its first one
//   and before any of its refinements (empty where there are none), which
//   no other scan needs until the main stream refines that component.
// Each is a list of pieces of the file to be read one after the other: SOI,
// every other segment of the file (tables, restart interval, frame, APPn,
// COM) where it stood, so that the tables in force at each scan are the
// file's own, the stream's scans, EOI. libjpeg warns of AC scans that come
// without a DC scan (JWRN_BOGUS_PROGRESSION for coefficient 0) and of the
// main stream's refinement of the luma detail it has not seen (the same for
// coefficients from 1 of component 0); nothing else about them is amiss.
using Pieces = std::vector<std::span<const uint8_t>>;

struct ScanSplit {
    Pieces main;
    Pieces chroma;
    Pieces luma_detail;
    int main_scans = 0;  // how many scans `main` holds
    // How many of them may be read before the luma detail must be in: those
    // before the first refinement of the first component's AC, or all but
    // the last, whose reading goes with the output.
    int main_scans_alone = 0;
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
