#pragma once

#include <variant>
#include <vector>

#include "dialogs/crop/selection.h"
#include "imaging/image.h"
#include "settings/crop_view.h"

namespace orvane {

// What one rendering of the live effect preview leaves on the canvas: the
// previous preview (nothing to render), no preview (blur mode without a
// region), or a new one.
struct KeepPreview {};
struct ClearPreview {};
using PreviewOutcome = std::variant<KeepPreview, ClearPreview, Image>;

// The effect of state.mode rendered on the display copy, with the blur
// strength scaled to it. `selection` (normalized) and `stored` are in display
// pixels. Throws what the image operations throw.
PreviewOutcome preview_outcome(const Image& display, const CropState& state, const DisplayRect& selection,
                               const std::vector<DisplayRect>& stored, double scale);

}  // namespace orvane
