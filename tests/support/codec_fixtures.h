#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vips/vips8>

#include "imaging/image.h"
#include "platform/base/paths.h"

namespace orvane::testing {

// libvips view of an image for writing fixtures; the image must outlive it.
inline vips::VImage vips_view(const Image& img) {
    return vips::VImage::new_from_memory(const_cast<uint8_t*>(img.data()), img.byte_size(), img.width(),
                                         img.height(), 4, VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The first three bands: what formats without alpha store.
inline vips::VImage rgb_of(const vips::VImage& v) { return v.extract_band(0, vips::VImage::option()->set("n", 3)); }

// `img` as a progressive JPEG in libjpeg's standard scan script, which
// libvips writes: the DC of every component in the first scan, its lowest
// bit left for a later one. Chroma is subsampled below quality 90.
inline void save_progressive_jpeg(const Image& img, const std::filesystem::path& file, int quality = 85) {
    rgb_of(vips_view(img)).jpegsave(platform::utf8_of(file).c_str(),
                                    vips::VImage::option()->set("interlace", true)->set("Q", quality));
}

// Where each scan of a JPEG starts (its SOS marker), in file order.
inline std::vector<size_t> scan_starts(const std::string& jpeg) {
    const auto byte = [&](size_t at) { return uint8_t(jpeg[at]); };
    std::vector<size_t> starts;
    size_t at = 2;  // after SOI
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xD9) {
        const bool scan = byte(at + 1) == 0xDA;
        if (scan) starts.push_back(at);
        at += 2 + (size_t(byte(at + 2)) << 8 | byte(at + 3));
        if (!scan) continue;
        // Entropy-coded data runs to the next marker other than a stuffed
        // zero or a restart.
        while (at + 1 < jpeg.size() &&
               !(byte(at) == 0xFF && byte(at + 1) != 0 && (byte(at + 1) < 0xD0 || byte(at + 1) > 0xD7)))
            ++at;
    }
    return starts;
}

}  // namespace orvane::testing
