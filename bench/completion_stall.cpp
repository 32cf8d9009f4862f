// The GUI thread's work at a job's completion when copying is on, for an
// 18 MP result: building the clipboard payloads there (as before) versus
// handing over payloads the worker already built.
// bench/completion.sh runs it under the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/clipboard_payloads.h"
#include "imaging/image.h"
#include "platform/gui/clipboard.h"

namespace {

using orvane::Image;

const Image& result() {
    static const Image img = [] {
        Image out(5640, 3172);  // the corpus photograph's size
        for (int y = 0; y < out.height(); ++y) {
            uint8_t* p = out.row(y);
            for (int x = 0; x < out.width(); ++x, p += 4) {
                p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3), p[2] = uint8_t(x ^ y), p[3] = uint8_t(200 + (x & 31));
            }
        }
        return out;
    }();
    return img;
}

void BuildAtCompletion(benchmark::State& state) {
    for (auto _ : state) orvane::platform::copy_payloads_to_clipboard(orvane::build_clipboard_payloads(result()));
}
BENCHMARK(BuildAtCompletion)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrebuiltOnTheWorker(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        orvane::ClipboardPayloads payloads = orvane::build_clipboard_payloads(result());
        state.ResumeTiming();
        orvane::platform::copy_payloads_to_clipboard(std::move(payloads));
    }
}
BENCHMARK(PrebuiltOnTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
