#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "imaging/format_error.h"

namespace orvane::png {

// The ways a file breaks the PNG format that the reader tells apart; the
// comments name the details each text quotes.
enum class Fault : uint8_t {
    no_signature,
    truncated,  // the file ends inside a chunk, or before its image data is whole
    chunk_length,  // {0} the length
    chunk_name,
    header_not_first,
    header_twice,
    header_length,  // {0} IHDR's length
    bad_size,  // {0} x {1}
    bad_colour_type,  // {0} the colour type
    bad_depth,  // {0} the colour type, {1} the bit depth
    bad_methods,  // compression or filter method
    bad_interlace,
    bad_crc,  // {0} the chunk's name
    unknown_critical,  // {0} the chunk's name
    palette_twice,
    palette_length,
    palette_missing,
    data_apart,  // other chunks between IDATs before the image data is whole
    no_data,
    data_short,
    data_broken,
    bad_filter,
};

// The user's text for `fault`, with its details filled in.
std::string text_of(Fault fault, std::initializer_list<std::string> details = {});

// What the reader throws for a malformed file.
using Error = FaultError<Fault>;

}  // namespace orvane::png
