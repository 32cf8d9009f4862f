#include "imaging/jpeg_writer.h"

#include <stdexcept>
#include <vector>

#include <vips/vips8>

#include "imaging/parallel_rows.h"

namespace orvane {
namespace {

std::vector<uint8_t> flattened(const Image& img, Rgb bg) {
    std::vector<uint8_t> rgb(size_t(img.width()) * size_t(img.height()) * 3);
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = img.row(y);
            uint8_t* q = rgb.data() + size_t(y) * size_t(img.width()) * 3;
            for (int x = 0; x < img.width(); ++x, p += 4, q += 3) {
                q[0] = over_opaque(p[0], p[3], bg.r);
                q[1] = over_opaque(p[1], p[3], bg.g);
                q[2] = over_opaque(p[2], p[3], bg.b);
            }
        }
    });
    return rgb;
}

}  // namespace

std::string encode_jpeg(const Image& img, Rgb background, int quality) {
    if (img.empty()) throw std::invalid_argument("empty image");
    std::vector<uint8_t> rgb = flattened(img, background);
    vips_error_clear();
    try {
        vips::VImage in = vips::VImage::new_from_memory(rgb.data(), rgb.size(), img.width(), img.height(), 3,
                                                        VIPS_FORMAT_UCHAR);
        in = in.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        VipsBlob* blob = in.jpegsave_buffer(vips::VImage::option()
                                                ->set("Q", quality)
                                                ->set("strip", true)
                                                ->set("optimize_coding", true)
                                                ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
        size_t size = 0;
        const auto* data = static_cast<const char*>(vips_blob_get(blob, &size));
        std::string out(data, size);
        vips_area_unref(VIPS_AREA(blob));
        return out;
    } catch (const vips::VError& e) {
        const std::string reason = e.what();
        vips_error_clear();
        throw std::runtime_error("JPEG を作れません: " + reason);
    }
}

}  // namespace orvane
