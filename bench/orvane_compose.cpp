// Watermarks a photograph the way a job does and saves it as PNG:
//   orvane_compose PHOTO LOGO OUT.png
// 20 % logo with a 3 % white outline, turned 30 degrees, opacity 70,
// bottom right. Prints the time of each phase to standard error.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include <vips/vips8>

#include "imaging/png_writer.h"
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
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PHOTO LOGO OUT.png\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0])) return 1;
    namespace key = orvane::key;
    const orvane::Config cfg{{key::WM_TYPE, "image"},          {key::WATERMARK_PATH, argv[2]},
                             {key::POSITION, "右下"},          {key::SIZE_PERCENT, 20.0},
                             {key::OPACITY, 70.0},             {key::OUTLINE_ENABLED, true},
                             {key::OUTLINE_COLOR, "#ffffff"},  {key::OUTLINE_WIDTH_PCT, 3.0},
                             {key::WM_ROTATION_DEG, 30}};
    try {
        // As the job does it: from the path, so the watermark is prepared while the photo decodes.
        auto t = std::chrono::steady_clock::now();
        orvane::Image out = orvane::apply_watermark(std::filesystem::path(argv[1]), cfg);
        const double compose = ms_since(t);
        orvane::save_png(out, argv[3]);
        const double save = ms_since(t);
        std::fprintf(stderr, "decode and watermark %.0f ms, save %.0f ms\n", compose, save);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
