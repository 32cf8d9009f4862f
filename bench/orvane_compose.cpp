// Watermarks a photograph the way a job does and saves it as PNG:
//   orvane_compose [--repeat N] PHOTO LOGO OUT.png
// 20 % logo with a 3 % white outline, turned 30 degrees, opacity 70,
// bottom right. Prints the time of each phase to standard error; with
// --repeat, the job runs once more than N and the median of the last N
// whole jobs in milliseconds goes to standard output (a job in a running
// app, beside peer_compose.py --repeat).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "imaging/png/writer.h"
#include "imaging/vips_start.h"
#include "watermark/apply.h"
#include "settings/keys.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point& t) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 0;
    if (argc == 6 && std::strcmp(argv[1], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[2])), argv += 2, argc -= 2;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s [--repeat N] PHOTO LOGO OUT.png\n", argv[0]);
        return 2;
    }
    if (!orvane::start_image_library(argv[0])) return 1;
    namespace key = orvane::key;
    const orvane::Config cfg{{key::WM_TYPE, "image"},          {key::WATERMARK_PATH, argv[2]},
                             {key::POSITION, "右下"},          {key::SIZE_PERCENT, 20.0},
                             {key::OPACITY, 70.0},             {key::OUTLINE_ENABLED, true},
                             {key::OUTLINE_COLOR, "#ffffff"},  {key::OUTLINE_WIDTH_PCT, 3.0},
                             {key::WM_ROTATION_DEG, 30}};
    try {
        std::vector<double> jobs;
        for (int i = 0; i <= repeat; ++i) {
            // As the job does it: from the path, so the watermark is prepared while the photo decodes.
            auto t = std::chrono::steady_clock::now();
            orvane::Image out = orvane::apply_watermark(std::filesystem::path(argv[1]), cfg);
            const double compose = ms_since(t);
            orvane::save_png(out, argv[3]);
            const double save = ms_since(t);
            std::fprintf(stderr, "decode and watermark %.0f ms, save %.0f ms\n", compose, save);
            if (i > 0) jobs.push_back(compose + save);
        }
        if (repeat) {
            std::sort(jobs.begin(), jobs.end());
            std::printf("%.0f\n", jobs[jobs.size() / 2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
