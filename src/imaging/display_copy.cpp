#include "imaging/display_copy.h"

#include <algorithm>

#include "imaging/decode.h"
#include "imaging/kernels/resize.h"

namespace orvane {

DisplayFit display_fit(int width, int height, int max_w, int max_h) {
    const double scale = std::min({double(max_w) / width, double(max_h) / height, 1.0});
    return {scale, std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

Image load_display_copy(const std::filesystem::path& path, int max_w, int max_h) {
    return load_display_copy(EncodedImage(path), max_w, max_h);
}

Image load_display_copy(const EncodedImage& file, int max_w, int max_h) {
    const Size full = file.size();
    const DisplayFit fit = display_fit(full.width, full.height, max_w, max_h);
    int shrink = 1;
    while (shrink < 8 && full.width / (shrink * 2) >= 2 * fit.width && full.height / (shrink * 2) >= 2 * fit.height)
        shrink *= 2;
    Image img = file.decode_reduced(shrink);
    if (shrink > 1 && img.width() > (full.width + shrink - 1) / shrink) img = reduce_box(img, shrink);
    if (img.width() == fit.width && img.height() == fit.height) return img;
    return resize_lanczos(img, fit.width, fit.height);
}

}  // namespace orvane
