#pragma once

#include "imaging/image.h"
#include "imaging/rect.h"

namespace orvane {

// Lanczos (a = 3) resampling to width x height; when shrinking, the filter
// widens with the scale so every source pixel counts. Colour is weighted by
// alpha, so transparent surroundings leave no dark fringe. Throws
// std::invalid_argument naming both sizes when width or height is <= 0.
Image resize_lanczos(const Image& src, int width, int height);
// The pixels inside `window` (corners inclusive, within the full size) of
// resize_lanczos(src, full_width, full_height), computed alone: a result
// far larger than what is needed of it costs only the window.
Image resize_lanczos(const Image& src, int full_width, int full_height, const Rect& window);

// How many source rows, from the top, resize_lanczos reads for output rows
// [0, rows) when a picture `in_height` high becomes `out_height` high: what
// must be ready before those rows can be made.
int lanczos_source_rows(int in_height, int out_height, int rows);
// The first source row resize_lanczos reads for output row `row` and every
// row below it: the rows above are done with.
int lanczos_first_source_row(int in_height, int out_height, int row);

// Each `factor` x `factor` block averaged to one pixel, colour weighted by
// alpha as above; blocks cut by the right or bottom edge average the pixels
// they have, so each side becomes ceil(side / factor). A cheap first step
// before resize_lanczos when shrinking far. Throws std::invalid_argument for
// a factor below 1.
Image reduce_box(const Image& src, int factor);

}  // namespace orvane
