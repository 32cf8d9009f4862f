#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "imaging/image.h"
#include "settings/watermark_view.h"

class QWidget;

namespace orvane {

// Opens the placement preview over `parent` on the picture at `sample` with
// `watermark`, starting from `start`, and waits; none when cancelled. The
// program wires it to the placement dialog, so the settings dialog knows no
// other.
using PlaceOnSample = std::function<std::optional<Placement>(
    QWidget* parent, const std::filesystem::path& sample, const Image& watermark, const Placement& start)>;

}  // namespace orvane
