#pragma once

#include <vector>

#include "dialogs/crop/crop_result.h"
#include "imaging/image.h"
#include "imaging/rect.h"
#include "settings/crop_view.h"

namespace orvane {

// Whether OK would leave the picture as it is ("skip"), which needs no pixels.
bool crop_changes_nothing(const CropState& state, bool full, const std::vector<Rect>& stored);

// The result of OK on the full-size source: `range` is the selection in
// image pixels (x1, y1 one past its last column and row), `full` whether it
// is the whole picture, `stored` the further blur regions in image pixels.
// Trimming crops (and rounds); the effect modes keep the whole picture and
// use the range to place the effect. "skip" when nothing would change.
// Throws what the image operations throw.
CropResult crop_outcome(const Image& src, const CropState& state, const Rect& range, bool full,
                        const std::vector<Rect>& stored);

}  // namespace orvane
