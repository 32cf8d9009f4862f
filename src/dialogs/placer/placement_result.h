#pragma once

#include <variant>

#include "settings/watermark_view.h"

namespace orvane {

// 戻る: back to the crop dialog.
struct RedoCrop {
    bool operator==(const RedoCrop&) const = default;
};

// How the placement dialog closed: cancelled (monostate), 戻る, or a placement.
using PlacementResult = std::variant<std::monostate, RedoCrop, Placement>;

}  // namespace orvane
