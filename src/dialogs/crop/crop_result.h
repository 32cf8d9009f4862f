#pragma once

#include <variant>

#include "imaging/image.h"

namespace orvane {

// "skip": go on with the dropped file unchanged.
struct CropSkip {};

// What the crop dialog leaves for its caller: nothing while it is open and
// after a cancel, "skip", or the trimmed or processed RGBA image at full
// resolution, which replaces the dropped file for the later steps.
using CropResult = std::variant<std::monostate, CropSkip, Image>;

}  // namespace orvane
