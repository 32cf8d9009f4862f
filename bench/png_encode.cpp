// PNG encoding of each image: encode_png's size, wall-clock and CPU time
// (best of three), and whether the round trip is exact: the image decoded
// as libvips decodes the file, and libvips and our reader both decoding the
// result to exactly the image. One tab-separated line per image, for
// bench/run.sh to put beside Pillow's figures. Usage: png_encode IMAGE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include <vips/vips8>

#include "imaging/decode.h"
#include "imaging/png/reader.h"
#include "imaging/png/writer.h"
#include "imaging/vips_start.h"
#include "platform/base/paths.h"

namespace {

struct Times {
    double wall = 1e9, cpu = 1e9;
};

// Best of `runs`: the other helpers' builds share this machine.
template <class F>
Times best_times(int runs, F&& f) {
    Times best;
    for (int i = 0; i < runs; ++i) {
        const auto wall = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        f();
        best.cpu = std::min(best.cpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
        best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    }
    return best;
}

bool same_pixels(const vips::VImage& v, const orvane::Image& img) {
    if (v.width() != img.width() || v.height() != img.height() || v.bands() != 4 || v.format() != VIPS_FORMAT_UCHAR)
        return false;
    size_t size = 0;
    void* data = v.write_to_memory(&size);
    const bool same = size == img.byte_size() && std::equal(img.data(), img.data() + size, static_cast<uint8_t*>(data));
    g_free(data);
    return same;
}

// libvips' PNG loader, strict about CRCs and the Adler sum, as the judge,
// and our own reader, which decodes such files in the app.
bool decodes_to(const std::string& png, const orvane::Image& img) {
    const vips::VImage v =
        vips::VImage::new_from_buffer(png, "", vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_WARNING));
    const orvane::Image ours =
        orvane::png::read_png({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, [](orvane::Size) {}).pixels;
    return same_pixels(v, img) && ours.byte_size() == img.byte_size() &&
           std::equal(img.data(), img.data() + img.byte_size(), ours.data());
}

// Whether the picture we encode is the one libvips reads from the file: the
// corpus's PNGs go through our own reader.
bool read_as_libvips_does(const char* file, const orvane::Image& img) {
    vips::VImage v = vips::VImage::new_from_file(file, vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    if (v.interpretation() != VIPS_INTERPRETATION_sRGB) v = v.colourspace(VIPS_INTERPRETATION_sRGB);
    if (v.bands() == 3) v = v.bandjoin_const({255});
    return same_pixels(v, img);
}

void measure(const char* file) {
    const orvane::Image img = orvane::load_image(orvane::platform::path_from_utf8(file));
    std::string png;
    const Times t = best_times(3, [&] { png = orvane::encode_png(img); });
    const bool exact = decodes_to(png, img) && read_as_libvips_does(file, img);
    std::printf("%s\t%dx%d\t%zu\t%.3f\t%.3f\t%s\n", file, img.width(), img.height(), png.size(), t.wall, t.cpu,
                exact ? "exact" : "DIFFERS");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i) measure(argv[i]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
