#pragma once

#include <string>

#include "imaging/image.h"

namespace orvane {

// Renders `text` (lines split at line breaks) in `color` on a transparent
// image: the ink box of all lines plus max(2, base_size / 8) on every side.
// Empty text gives a 1 x 1 transparent image. Never fails for font reasons;
// text that would make an image over 65 536 pixels a side or 64 megapixels
// is refused before any glyph is drawn (std::invalid_argument saying why).
Image render_text_watermark(const std::string& text, const std::string& font_path = "",
                            const std::string& color = "#000000", int base_size = 200);

}  // namespace orvane
