// What the crop and placement dialogs do when they open: decode the image
// upright and make its Lanczos display copy within 900 x 600, timed inside
// the process (a dialog opens in a running app), median of REPEAT runs after
// one warm-up. Prints per image: name, milliseconds, and the split into the
// full decode alone. With --once it makes one display copy and prints
// nothing: a cold start, process and all, for hyperfine to time. The peer
// is peer_fit.py. Usage: orvane_fit [--repeat N | --once] IMAGE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "imaging/display_copy.h"
#include "imaging/vips_start.h"
#include "platform/base/paths.h"

namespace {

double median_ms(int repeat, const std::function<void()>& run) {
    run();
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    int repeat = 5, first = 1;
    bool once = false;
    if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[2])), first = 3;
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) once = true, first = 2;
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--repeat N | --once] IMAGE...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = first; i < argc; ++i) {
            const auto path = orvane::platform::path_from_utf8(argv[i]);
            if (once) {
                orvane::load_display_copy(path, 900, 600);
                continue;
            }
            const double copy = median_ms(repeat, [&] { orvane::load_display_copy(path, 900, 600); });
            const double decode = median_ms(repeat, [&] { orvane::load_image(path); });
            std::printf("%s\t%.0f\t%.0f\n", argv[i], copy, decode);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
