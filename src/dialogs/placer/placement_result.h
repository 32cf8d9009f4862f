#pragma once

#include <variant>

#include "settings/watermark_view.h"

namespace orvane {

// The placement the user confirmed with OK or スキップ.
struct PlacementChoice {
    double x_ratio = 0;   // left edge of the watermark as a fraction of the displayed width
    double y_ratio = 0;   // top edge as a fraction of the displayed height
    double size_pct = 0;  // width before outline and rotation, percent of the image width
    double opacity = 0;   // percent
    WatermarkStyle style;
    bool operator==(const PlacementChoice&) const = default;
};

// 戻る: back to the crop dialog.
struct RedoCrop {
    bool operator==(const RedoCrop&) const = default;
};

// How the placement dialog closed: cancelled (monostate), 戻る, or a placement.
using PlacementResult = std::variant<std::monostate, RedoCrop, PlacementChoice>;

}  // namespace orvane
