#pragma once

#include <optional>

#include "imaging/image.h"
#include "settings/config.h"
#include "settings/watermark_view.h"

namespace orvane {

// The watermark image: none for the kind "none"; the rendered text for
// "text"; otherwise the file, decoded to RGBA without any orientation.
// Throws naming the file when it cannot be read.
std::optional<Image> get_watermark_source(const WatermarkSource& source);
// The same for the source the settings describe; throws naming the key when
// an image watermark has no `watermark_path`.
std::optional<Image> get_watermark_source(const Config& cfg);

}  // namespace orvane
