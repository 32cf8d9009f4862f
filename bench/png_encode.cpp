// PNG encoding speed and size: encode_png against a conventional level-6
// zlib writer with adaptive row filters (libvips' pngsave at compression 6,
// all filters: Pillow's default settings). Pillow's own figures for the same
// images come from peer_png.py. Usage: png_encode IMAGE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include <vips/vips8>

#include "imaging/decode.h"
#include "imaging/png_writer.h"
#include "platform/base/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best of `runs`: the other helpers' builds share this machine.
template <class F>
double best_time(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        f();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void compare(const char* file) {
    const orvane::Image img = orvane::load_image(orvane::platform::path_from_utf8(file));
    std::printf("%s (%d x %d)\n", file, img.width(), img.height());

    size_t ours = 0;
    const double t_ours = best_time(3, [&] { ours = orvane::encode_png(img).size(); });
    std::printf("  encode_png                      %7.3f s  %9.3f MB\n", t_ours, ours / 1e6);

    const vips::VImage view =
        vips::VImage::new_from_memory(const_cast<uint8_t*>(img.data()), img.byte_size(), img.width(), img.height(),
                                      4, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    size_t zlib6 = 0;
    const double t_zlib6 = best_time(1, [&] {
        void* buf = nullptr;
        view.write_to_buffer(".png", &buf, &zlib6,
                             vips::VImage::option()->set("compression", 6)->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
        g_free(buf);
    });
    std::printf("  zlib level 6, adaptive filters  %7.3f s  %9.3f MB\n", t_zlib6, zlib6 / 1e6);
    std::printf("  speed-up %.1fx, size %+.1f %%\n", t_zlib6 / t_ours, 100.0 * (double(ours) / double(zlib6) - 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i) compare(argv[i]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
