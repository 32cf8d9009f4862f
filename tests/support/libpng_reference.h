#pragma once

#include <optional>
#include <string>

#include "imaging/image.h"

namespace orvane::testing {

// libpng's own reading of a whole PNG file, the reference for ours: every
// layout expanded to 8-bit RGBA (palette and tRNS to alpha, low-bit grey
// scaled, 16 bits cut to their high byte, grey spread to three channels,
// interlacing undone), warnings ignored as libpng ignores them, then the
// chunks after the image data read to the end. A file that ends after whole
// image data counts as read. Nothing when libpng refuses the file; `error`
// then holds its message.
std::optional<Image> libpng_decode(const std::string& file, std::string* error = nullptr);

}  // namespace orvane::testing
