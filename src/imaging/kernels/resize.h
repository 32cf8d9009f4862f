#pragma once

#include <memory>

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

struct LanczosTaps;

// resize_lanczos(src, width, height) made a band of rows at a time, for a
// caller that takes them in order while the source may still be coming:
// the taps are worked out once. Throws like resize_lanczos.
class LanczosRows {
public:
    LanczosRows(Size source, int width, int height);
    ~LanczosRows();
    LanczosRows(const LanczosRows&) = delete;
    LanczosRows& operator=(const LanczosRows&) = delete;

    int height() const;
    // Rows [from, to) of the result, the same pixels, into `out`, which is
    // made anew unless it already has their size. Throws
    // std::invalid_argument for another source size or rows outside.
    void make(const Image& src, int from, int to, Image& out) const;
    // The same rows into the same rows of `whole`, an image of the result's
    // size, for a caller that keeps the result whole.
    void make_in(const Image& src, int from, int to, Image& whole) const;
    // How many source rows, from the top, rows [0, rows) read: what must be
    // ready before those are made.
    int source_rows(int rows) const;
    // The first source row that row `row` and every row below it read: the
    // rows above are done with.
    int first_source_row(int row) const;

private:
    void check(const Image& src, int from, int to) const;

    Size source_;
    std::unique_ptr<const LanczosTaps> tx_, ty_;
};

// Each `factor` x `factor` block averaged to one pixel, colour weighted by
// alpha as above; blocks cut by the right or bottom edge average the pixels
// they have, so each side becomes ceil(side / factor). A cheap first step
// before resize_lanczos when shrinking far. Throws std::invalid_argument for
// a factor below 1.
Image reduce_box(const Image& src, int factor);

}  // namespace orvane
