#pragma once

#include <optional>

#include "imaging/image.h"
#include "settings/config.h"

namespace orvane {

// The watermark the settings describe, from `wm_type` (default "image"):
// none for "none"; the rendered `wm_text` for "text"; otherwise the file at
// `watermark_path` (required), decoded to RGBA without any orientation.
std::optional<Image> get_watermark_source(const Config& cfg);

}  // namespace orvane
