/*
 * Lays out the corners of a repeated watermark by solving for the row and column indices that
 * touch the base, instead of testing tiles one by one. The origin tile has index 0 on both axes,
 * and indices run negative above and to the left of it. Column bounds are solved again for each
 * row, since a shifted row can hold a different number of tiles.
 */
#include "watermark/tile_grid.h"

#include <algorithm>
#include <cstdint>

#include "imaging/truncate.h"

namespace orvane {
namespace {

// Division rounds toward zero, so an inexact negative quotient is lowered by one: -7 / 2 gives -3,
// then -4.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

Corner grid_corner(const Placement& placement, Size base, Size wm) {
    const std::optional<TilePhase>& through = placement.tiles.through;
    if (!through) return watermark_corner(placement, base, wm);
    return {truncate_to_int(base.width * through->x_ratio), truncate_to_int(base.height * through->y_ratio)};
}

}  // namespace

Size tile_step(Size wm, const TileGrid& grid) {
    return {std::max(1, wm.width + truncate_to_int(wm.width * grid.gap_pct / 100)),
            std::max(1, wm.height + truncate_to_int(wm.height * grid.gap_pct / 100))};
}

std::vector<Corner> tile_corners(const Placement& placement, Size base, Size wm) {
    std::vector<Corner> corners;
    if (base.width <= 0 || base.height <= 0 || wm.width <= 0 || wm.height <= 0) return corners;
    const Size step = tile_step(wm, placement.tiles);
    const Corner origin = grid_corner(placement, base, wm);
    const int64_t half = placement.tiles.row_offset ? step.width / 2 : 0;
    // A tile shows when its corner lies in (-w, W) x (-h, H).
    const int64_t first_row = ceil_div(int64_t(1) - wm.height - origin.y, step.height);
    // With origin.y 120, mark height 50 and step 60, the first row is ceil(-169 / 60) = -2, at y
    // 0.
    const int64_t last_row = floor_div(int64_t(base.height) - 1 - origin.y, step.height);
    for (int64_t j = first_row; j <= last_row; ++j) {
        const int y = int(origin.y + j * step.height);
        // The origin's own row stays unshifted; j & 1 is 1 for negative odd rows too.
        const int64_t x0 = origin.x + ((j & 1) ? half : 0);
        const int64_t first = ceil_div(int64_t(1) - wm.width - x0, step.width);
        const int64_t last = floor_div(int64_t(base.width) - 1 - x0, step.width);
        for (int64_t i = first; i <= last; ++i) corners.push_back({int(x0 + i * step.width), y});
    }
    return corners;
}

}  // namespace orvane
