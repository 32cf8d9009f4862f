#pragma once

#include <vector>

#include "imaging/image.h"
#include "settings/watermark_view.h"
#include "watermark/geometry.h"

namespace orvane {

// From one tile's corner to the next: the watermark's size plus the gap,
// the gap percent of that size truncated, on each axis. At least 1.
Size tile_step(Size wm, const TileGrid& grid);

// The top-left corners of a tiled watermark of `wm` size (as prepared) on a
// base of `base` size: every tile that shows on the base, partial ones at
// its edges included, rows top to bottom and left to right in each. The
// grid passes through the tile at its own ratios of the base (truncated),
// or without them at the single mark's corner; it steps by tile_step(), and
// with `row_offset` shifts every other row by half a step across (floored). The job and the placement preview both
// place their tiles here. Empty for an empty base or watermark.
std::vector<Corner> tile_corners(const Placement& placement, Size base, Size wm);

}  // namespace orvane
