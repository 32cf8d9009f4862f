// Runs one effect on a photograph and prints how long the effect alone took
// (decoding excluded). The Pillow peer is bench/peer_effects.py.
//
//   orvane_effects <image> <soft|soft_blur|blur_hide|blur> <sigma> <feather> [repeat] [out.png]
//
// The region is the middle half of the image; soft fades to white at 0.9.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "imaging/effects/region_effects.h"
#include "imaging/kernels/gaussian_blur.h"
#include "imaging/png/writer.h"
#include "imaging/vips_start.h"
#include "platform/base/paths.h"

using namespace orvane;

namespace {

// Runs inside main's timed span, so the string comparisons count too, though they are tiny beside
// the effect. "soft" leaves sigma unused; "blur" leaves feather and the region unused and takes
// the whole picture.
Image run(const std::string& op, const Image& img, double sigma, double feather) {
    // Integer arithmetic, multiplying before dividing: a width of 5640 gives 1410 to 4230, a width
    // of 5 gives 1 to 3.
    const Rect middle{img.width() / 4, img.height() / 4, img.width() * 3 / 4, img.height() * 3 / 4};
    if (op == "soft") return apply_soft_focus(img, middle, 0.9, feather, "#ffffff");
    if (op == "soft_blur") return apply_soft_focus_blur(img, middle, sigma, feather);
    if (op == "blur_hide") return apply_blur_hide(img, middle, sigma, feather);
    if (op == "blur") return gaussian_blur(img, sigma);
    // Reached only after the picture is decoded; main catches it and exits with 1, not the 2 of a
    // usage error.
    throw std::invalid_argument("unknown operation: " + op);
}

}  // namespace

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <image> <soft|soft_blur|blur_hide|blur> <sigma> <feather> [repeat] [out.png]\n",
                     argv[0]);
        return 2;
    }
    try {
        const Image img = load_image(platform::path_from_utf8(argv[1]));
        const std::string op = argv[2];
        const double sigma = std::atof(argv[3]), feather = std::atof(argv[4]);
        // At least one run, even for "0" or text that is not a number, so front() and the median
        // below have an element to read.
        const int repeat = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
        std::vector<double> ms, cpu_ms;
        Image out;
        for (int i = 0; i < repeat; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::clock_t c0 = std::clock();  // CPU time of every thread of the process
            out = run(op, img, sigma, feather);
            // Can exceed the wall time when the effect works on several threads at once.
            cpu_ms.push_back(1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // Sorted separately, so the two minima printed may come from different runs.
        std::sort(ms.begin(), ms.end());
        std::sort(cpu_ms.begin(), cpu_ms.end());
        // With an even count the median is the upper middle value: ms[2] of 4 runs.
        std::printf("orvane %s %dx%d sigma=%g feather=%g: min %.1f ms, median %.1f ms, cpu min %.1f ms (%d runs)\n",
                    op.c_str(), img.width(), img.height(), sigma, feather, ms.front(), ms[ms.size() / 2],
                    cpu_ms.front(), repeat);
        // Saves the last run's result, outside the timings; being positional, the output path
        // needs a repeat count before it.
        if (argc > 6) save_png(out, platform::path_from_utf8(argv[6]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane_effects: %s\n", e.what());
        return 1;
    }
    return 0;
}
