// The crop dialog's live preview: each effect on a display copy of the
// photograph at the largest size the dialog shows, 900 x 600, with the
// parameters the dialog scales down for it (blur 40 and 150 at scale
// 900 / 5640 give 6 and 23 display pixels).
//
//   effects_preview <image> [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>

#include "imaging/decode.h"
#include "imaging/effects/region_effects.h"
#include "imaging/kernels/resize.h"
#include "imaging/vips_start.h"
#include "platform/base/paths.h"

using namespace orvane;

namespace {

const Image* display = nullptr;

Rect middle() {
    return {display->width() / 4, display->height() / 4, display->width() * 3 / 4, display->height() * 3 / 4};
}

void BM_SoftFocus(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(apply_soft_focus(*display, middle(), 0.9, 0.07, "#ffffff"));
}

void BM_SoftFocusBlur(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(apply_soft_focus_blur(*display, middle(), 6, 0.07));
}

void BM_BlurHide(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(apply_blur_hide(*display, middle(), 23, 0.03));
}

BENCHMARK(BM_SoftFocus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftFocusBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurHide)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <image> [benchmark flags]\n", argv[0]);
        return 2;
    }
    const Image img = resize_lanczos(load_image(platform::path_from_utf8(argv[1])), 900, 600);
    display = &img;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
