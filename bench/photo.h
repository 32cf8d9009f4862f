#pragma once

// Shared by the benchmarks: the photograph they work on, decoded with libvips
// (the benchmarks do not depend on our own decoder).
#include <cstring>
#include <stdexcept>
#include <string>

#include <glib.h>
#include <vips/vips8>

#include "imaging/image.h"

namespace orvane::bench {

// Decodes path to 8-bit sRGB with alpha; when fit_w > 0 the result is
// resized to exactly fit_w x fit_h first (a dialog's display copy).
inline Image load_photo(const std::string& path, int fit_w = 0, int fit_h = 0) {
    vips::VImage v = vips::VImage::new_from_file(path.c_str()).colourspace(VIPS_INTERPRETATION_sRGB);
    if (!v.has_alpha()) v = v.bandjoin_const({255});
    if (fit_w > 0)
        v = v.resize(double(fit_w) / v.width(), vips::VImage::option()->set("vscale", double(fit_h) / v.height()));
    v = v.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* pixels = v.write_to_memory(&size);
    Image img(v.width(), v.height());
    if (size != img.byte_size()) {
        g_free(pixels);
        throw std::runtime_error("unexpected pixel layout in " + path);
    }
    std::memcpy(img.data(), pixels, size);
    g_free(pixels);
    return img;
}

}  // namespace orvane::bench
