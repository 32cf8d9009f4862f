// Any bytes as an image file: an image within the pixel limit, or a
// runtime_error naming the problem; never a crash or another exception.
#include <cstdlib>
#include <stdexcept>

#include <vips/vips8>

#include "scratch_file.h"
#include "imaging/decode.h"
#include "imaging/vips_start.h"

namespace {

constexpr int64_t max_pixels = 200'000'000;

template <class Decode>
void check(Decode decode, const std::filesystem::path& path) {
    try {
        const orvane::Image img = decode(path);
        const int64_t pixels = int64_t(img.width()) * img.height();
        if (img.width() <= 0 || img.height() <= 0 || pixels > max_pixels) std::abort();
    } catch (const std::runtime_error&) {
    }
}

// decode_into on pictures small enough to allocate at once: rows told rise
// and end at the height.
orvane::Image in_bands(const std::filesystem::path& path) {
    const orvane::Size size = orvane::image_file_size(path);
    if (int64_t(size.width) * size.height > (int64_t(1) << 22)) return orvane::Image(1, 1);
    orvane::Image img(size.width, size.height);
    int told = 0;
    const bool banded = orvane::decode_into(path, img, [&](int rows) {
        if (rows <= told || rows > size.height) std::abort();
        told = rows;
    });
    if (banded && told != size.height) std::abort();
    return img;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) { return orvane::start_image_library((*argv)[0]) ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = scratch_dir() / "input";
    write_scratch(path, data, size);
    check([](const auto& p) { return orvane::load_image(p); }, path);
    check([](const auto& p) { return orvane::load_watermark_file(p); }, path);
    check([](const auto& p) { return orvane::EncodedImage(p).decode_first_scan({64, 48}).value_or(orvane::Image(1, 1)); },
          path);
    check(in_bands, path);
    return 0;
}
