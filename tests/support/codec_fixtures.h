#pragma once

#include <filesystem>
#include <string>

#include <vips/vips8>

#include "imaging/image.h"

namespace orvane::testing {

// libvips view of an image for writing fixtures; the image must outlive it.
inline vips::VImage vips_view(const Image& img) {
    return vips::VImage::new_from_memory(const_cast<uint8_t*>(img.data()), img.byte_size(), img.width(),
                                         img.height(), 4, VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The first three bands: what formats without alpha store.
inline vips::VImage rgb_of(const vips::VImage& v) { return v.extract_band(0, vips::VImage::option()->set("n", 3)); }

}  // namespace orvane::testing
