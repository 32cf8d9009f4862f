// Speed of the watermark steps at a photograph's full size (a watermark at
// 50 % of a 5640-pixel-wide photograph: resize, outline, 30 degree turn,
// opacity), of each step alone, and of the Lanczos fit that builds a
// dialog's display copy of that photograph. The placement preview builds its
// watermark at display size instead (placer_preview.cpp).
#include <benchmark/benchmark.h>

#include <cmath>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/resize.h"
#include "watermark/style.h"

namespace orvane {
namespace {

constexpr int PHOTO_W = 5640, PHOTO_H = 3172;

// An 800 x 300 logo: an anti-aliased ring and bars in several colours on
// transparency, like a typical signature.
const Image& logo() {
    static const Image img = [] {
        Image out(800, 300, 0);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 800; ++x) {
                uint8_t* p = out.at(x, y);
                const double d = std::hypot(x - 150.0, y - 150.0);
                const double ring = std::clamp(1.0 - std::abs(d - 100.0) / 20.0, 0.0, 1.0);
                const bool bar = x > 300 && x < 780 && (y / 40) % 2 == 1 && (x / 60) % 3 != 2;
                if (ring > 0) p[0] = 230, p[1] = 60, p[2] = 40, p[3] = uint8_t(255 * ring);
                if (bar) p[0] = 20, p[1] = 40, p[2] = uint8_t(x / 4), p[3] = 220;
            }
        return out;
    }();
    return img;
}

const Image& photo() {
    static const Image img = [] {
        Image out(PHOTO_W, PHOTO_H);
        for (int y = 0; y < PHOTO_H; ++y)
            for (int x = 0; x < PHOTO_W; ++x) {
                uint8_t* p = out.at(x, y);
                p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3), p[2] = uint8_t((x ^ y) & 0xff), p[3] = 255;
            }
        return out;
    }();
    return img;
}

const WatermarkStyle& style() {
    static const WatermarkStyle s = [] {
        WatermarkStyle st;
        st.outline_enabled = true;
        st.outline_width_pct = 3.0;
        st.rotation_deg = 30;
        return st;
    }();
    return s;
}

Image half_width_logo() {
    const int w = PHOTO_W / 2;
    return resize_lanczos(logo(), w, int(logo().height() * (double(w) / logo().width())));
}

void BM_PlacementPreview(benchmark::State& state) {
    for (auto _ : state) {
        Image wm = apply_transform(apply_color_and_outline(half_width_logo(), style()), style());
        fade(wm, 0.7);
        benchmark::DoNotOptimize(wm.data());
    }
}

void BM_ResizeLogoToHalfWidth(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(half_width_logo().data());
}

void BM_Outline(benchmark::State& state) {
    const Image wm = half_width_logo();
    for (auto _ : state) benchmark::DoNotOptimize(apply_color_and_outline(wm, style()).data());
}

void BM_Rotate30(benchmark::State& state) {
    const Image wm = apply_color_and_outline(half_width_logo(), style());
    for (auto _ : state) benchmark::DoNotOptimize(apply_transform(wm, style()).data());
}

void BM_Fade(benchmark::State& state) {
    Image wm = apply_transform(apply_color_and_outline(half_width_logo(), style()), style());
    for (auto _ : state) {
        fade(wm, 0.99);
        benchmark::DoNotOptimize(wm.data());
    }
}

void BM_LanczosFitPhoto(benchmark::State& state) {
    const Image& src = photo();
    for (auto _ : state) benchmark::DoNotOptimize(resize_lanczos(src, 900, 506).data());
}

BENCHMARK(BM_PlacementPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeLogoToHalfWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Outline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LanczosFitPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();
