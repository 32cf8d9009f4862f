#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/png/chunks.h"

namespace orvane::png {

// One unfiltered row of `width` pixels of any layout to 8-bit RGBA: grey
// spread to three channels, low-bit grey scaled to the full range, 16-bit
// samples cut to their high byte (as libpng's strip_16 does), tRNS colour keys
// compared at the file's own depth.
void to_rgba(const Contents& c, const uint8_t* in, uint8_t* out, size_t width);

}  // namespace orvane::png
