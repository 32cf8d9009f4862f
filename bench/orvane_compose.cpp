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
    const orvane::Config cfg{{"wm_type", "image"},       {"watermark_path", argv[2]}, {"position", "右下"},
                             {"size_percent", 20.0},     {"opacity", 70.0},           {"outline_enabled", true},
                             {"outline_color", "#ffffff"}, {"outline_width_pct", 3.0}, {"wm_rotation_deg", 30}};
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
