#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "imaging/format_error.h"

namespace orvane::bmp {

// The ways a file breaks the BMP format, or leaves what the reader takes,
// that the reader tells apart; the comments name the details each text
// quotes.
enum class Fault : uint8_t {
    no_signature,
    truncated,  // the file ends inside its headers, palette or pixel data
    header_size,  // {0} the size of the information header
    bad_size,  // {0} x {1}
    bad_depth,  // {0} bits per pixel
    unsupported_compression,  // {0} the compression's name or number
    compression_depth,  // {0} the compression's name, {1} bits per pixel
    bad_masks,  // a colour mask that is not one run of bits
    bad_offset,  // {0} where the pixel data is said to start
    palette_missing,
    compressed_top_down,
};

// The user's text for `fault`, with its details filled in.
std::string text_of(Fault fault, std::initializer_list<std::string> details = {});

// What the reader throws for a malformed or unsupported file.
using Error = FaultError<Fault>;

}  // namespace orvane::bmp
