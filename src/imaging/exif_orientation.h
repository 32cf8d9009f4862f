#pragma once

#include <cstdint>
#include <span>

namespace orvane {

// The orientation tag (1 to 8) of IFD0 in EXIF data of TIFF form ("II*\0" or
// "MM\0*", after an optional "Exif\0\0"); 1 when the tag is missing, holds
// another value or the data is malformed.
int exif_orientation(std::span<const uint8_t> exif);

}  // namespace orvane
