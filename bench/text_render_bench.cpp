// Time of one text watermark render at the job's base size of 200 px,
// font lookup and face loading included (every call loads its own font).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "imaging/text/render.h"

namespace {

const std::string KARLA =
    (std::filesystem::path(__FILE__).parent_path() / "../resources/fonts/Karla-Regular.otf").string();

void render(benchmark::State& state, const std::string& text, const std::string& font) {
    orvane::render_text_watermark(text, font);  // the one-time fontconfig lookup stays out of the figure
    for (auto _ : state) benchmark::DoNotOptimize(orvane::render_text_watermark(text, font));
}

BENCHMARK_CAPTURE(render, latin_default_font, std::string("Orvane"), std::string(""))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, latin_small_font, std::string("Orvane"), KARLA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, two_lines_japanese, std::string("Orvane 透かし\n@orvane_art 2024"), std::string(""))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
