#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "imaging/image.h"
#include "settings/watermark_view.h"

class QWidget;

namespace orvane {

// A watermark's place, size, opacity and style on a sample picture: what the
// settings dialog hands the placement preview and what it takes back.
struct SamplePlacement {
    double x_ratio = 0, y_ratio = 0;
    double size_pct = 0;
    double opacity = 0;
    WatermarkStyle style;
};

// Opens the placement preview over `parent` on the picture at `sample` with
// `watermark`, starting from `start`, and waits; none when cancelled. The
// program wires it to the placement dialog, so this dialog knows no other.
using PlaceOnSample = std::function<std::optional<SamplePlacement>(
    QWidget* parent, const std::filesystem::path& sample, const Image& watermark, const SamplePlacement& start)>;

}  // namespace orvane
