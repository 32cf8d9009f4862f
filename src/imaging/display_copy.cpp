/*
 * Scales pictures down to a dialog's size in two stages: a cheap power-of-two reduction, then a
 * Lanczos resize to the exact fit. load_display_copy() starts from a file and display_copy_of()
 * from decoded pixels, and both take the same fit and halvings. quick_display_copy() skips these
 * stages and asks the file for its first scan at that fit.
 */
#include "imaging/display_copy.h"

#include <algorithm>

#include "imaging/decode.h"
#include "imaging/kernels/resize.h"

namespace orvane {
namespace {

// Halvings (1, 2, 4 or 8) that leave at least twice the display size for the
// Lanczos filter to work from.
int halvings(Size full, const DisplayFit& fit) {
    int shrink = 1;
    // 4000 x 3000 shown at 800 x 600 gives 2: halves of 2000 x 1500 still cover 1600 x 1200,
    // quarters of 1000 x 750 do not.
    while (shrink < 8 && full.width / (shrink * 2) >= 2 * fit.width && full.height / (shrink * 2) >= 2 * fit.height)
        shrink *= 2;
    return shrink;
}

Image fitted(const Image& img, const DisplayFit& fit) {
    if (img.width() == fit.width && img.height() == fit.height) return img.clone();
    return resize_lanczos(img, fit.width, fit.height);
}

}  // namespace

DisplayFit display_fit(int width, int height, int max_w, int max_h) {
    const double scale = std::min({double(max_w) / width, double(max_h) / height, 1.0});
    // A 5000 x 2 strip within 500 x 500 scales by 0.1, so its height truncates to 0 and is raised
    // to 1.
    return {scale, std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

Image load_display_copy(const std::filesystem::path& path, int max_w, int max_h) {
    return load_display_copy(EncodedImage(path), max_w, max_h);
}

Image load_display_copy(const EncodedImage& file, int max_w, int max_h) {
    const Size full = file.size();
    const DisplayFit fit = display_fit(full.width, full.height, max_w, max_h);
    const int shrink = halvings(full, fit);
    Image img = file.decode_reduced(shrink);
    // Only a JPEG comes reduced by its decoder.
    if (shrink > 1 && img.width() > (full.width + shrink - 1) / shrink) img = reduce_box(img, shrink);
    return fitted(img, fit);
}

Image display_copy_of(const Image& full, int max_w, int max_h) {
    const DisplayFit fit = display_fit(full.width(), full.height(), max_w, max_h);
    const int shrink = halvings({full.width(), full.height()}, fit);
    return shrink > 1 ? fitted(reduce_box(full, shrink), fit) : fitted(full, fit);
}

std::optional<Image> quick_display_copy(const EncodedImage& file, int max_w, int max_h) {
    const Size full = file.size();
    // Widened before multiplying: 50000 x 50000 pixels would overflow an int.
    if (int64_t(full.width) * full.height < QUICK_COPY_PIXELS) return std::nullopt;
    const DisplayFit fit = display_fit(full.width, full.height, max_w, max_h);
    return file.decode_first_scan({fit.width, fit.height});
}

}  // namespace orvane
