#pragma once

#include <filesystem>

#include "imaging/image.h"
#include "settings/config.h"

namespace orvane {

// The finished image: the watermark the settings describe, prepared for the
// base's width (prepare_watermark), placed by `position` (watermark_corner)
// and laid over the base, which keeps its size. Only the part of the
// watermark that lands on the base is made. Kind "none" returns the base
// untouched and reads no other key. Throws naming the key when
// `watermark_path`, `size_percent`, `opacity` or `position` is needed but
// missing, and naming the sizes when the watermark would scale to nothing.
Image apply_watermark(const std::filesystem::path& base_src, const Config& cfg);
// Works on `base` itself: pass an image by std::move, or a clone() to keep it.
Image apply_watermark(Image base, const Config& cfg);

}  // namespace orvane
