// The crop dialog as the user meets it on the 5640 x 3172 photograph: on
// screen with its picture after construction starts (baseline and
// progressive JPEG, beside the display copy alone), for the progressive one
// also until the display copy of the full decode has replaced the quick
// stand-in ("refined"), a redraw during a corner drag, each effect preview,
// and OK in soft blur (sigma 40, feather 7 %). Fonts and styles are loaded
// once before timing, as the main window has done by the time a dialog opens.
//
//   crop_dialog <corpus folder> [benchmark flags]
//
// The dialog at once for a progressive JPEG, two runs each, before and after
// alternating on the 2-core machine while other builds ran (load 1.7), ms:
//
//                                          before     after
//   on_screen/photo_baseline.jpg          190-193   181-231
//   on_screen/photo_progressive.jpg       737-754    88-100   the stand-in
//   refined/photo_progressive.jpg               -   851-873   the display copy
//   display_copy_alone/photo_baseline.jpg 140-153   140-146
//   display_copy_alone/photo_progressive  673-692   629-723
//
//   QT_QPA_PLATFORM=offscreen build/bench/crop_dialog ~/.cache/orvane-bench
//       --benchmark_filter='on_screen|display_copy|refined'
//
// "before" is this benchmark built at b66a422, before the stand-in. The
// refinement waits for the full decode (libvips, 0.6-0.9 s here) and the
// display copy made from it (55-80 ms), where the dialog used to wait for
// a decode at half size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "dialogs/crop/crop_dialog.h"
#include "dialogs/crop/effect_panel.h"
#include "imaging/display_copy.h"
#include "imaging/vips_start.h"
#include "ui/preview_canvas.h"
#include "ui/services.h"
#include "ui/style.h"
#include "silent_prompts.h"

using namespace orvane;
using Stopwatch = std::chrono::steady_clock;

namespace {

std::string corpus;
std::string photo(const char* name) { return corpus + "/" + name; }

// The middle of the photograph, a quarter of each side in from its edges.
const CropStart MIDDLE{Rect{1410, 793, 4230, 2379}, "自由", {}};
enum Mode { TRIM, SOFT, SOFT_BLUR, BLUR };

SilentPrompts prompts;

// Notes the first paint of the canvas.
struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        painted = painted || e->type() == QEvent::Paint;
        return false;
    }
};

double seconds_since(Stopwatch::time_point t0) { return std::chrono::duration<double>(Stopwatch::now() - t0).count(); }

// A whole-canvas OK waits for the full-size decode and returns "skip", so the
// next iteration does not share the processor with it.
void wait_for_decode(CropDialog& d) { d.ok(); }

void BM_OnScreen(benchmark::State& state, const char* name) {
    const std::string path = photo(name);
    for (auto _ : state) {
        const Stopwatch::time_point t0 = Stopwatch::now();
        CropDialog d(nullptr, path, nullptr, prompts);
        PaintWatch watch;
        d.canvas->viewport()->installEventFilter(&watch);
        d.show();
        while (!watch.painted) QApplication::processEvents();
        state.SetIterationTime(seconds_since(t0));
        wait_for_decode(d);
    }
}

// From the drop until the display copy made from the full decode has taken
// the quick stand-in's place on the canvas.
void BM_Refined(benchmark::State& state, const char* name) {
    const std::string path = photo(name);
    for (auto _ : state) {
        const Stopwatch::time_point t0 = Stopwatch::now();
        CropDialog d(nullptr, path, nullptr, prompts);
        if (!d.showing_quick_copy()) state.SkipWithError("no stand-in");
        PaintWatch watch;
        d.canvas->viewport()->installEventFilter(&watch);
        d.show();
        while (d.showing_quick_copy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        watch.painted = false;
        while (!watch.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(seconds_since(t0));
        wait_for_decode(d);
    }
}

void BM_DisplayCopyAlone(benchmark::State& state, const char* name) {
    const std::string path = photo(name);
    for (auto _ : state) benchmark::DoNotOptimize(load_display_copy(path, CropDialog::MAX_W, CropDialog::MAX_H));
}

// The dialog opened on the middle of the photograph in `mode`, with rounded
// corners and a frame switched on, its first preview rendered.
std::unique_ptr<CropDialog> dialog_in(Mode mode, const CropStart& start = MIDDLE) {
    auto d = std::make_unique<CropDialog>(nullptr, photo("photo_baseline.jpg"), nullptr, prompts, start);
    d->panel->mode_buttons[mode]->click();
    d->panel->findChild<QCheckBox*>()->click();  // rounding
    d->show();
    if (!QTest::qWaitForWindowExposed(d.get())) std::fprintf(stderr, "the dialog did not show\n");
    d->render_effect_preview();
    return d;
}

void BM_DragRedraw(benchmark::State& state, Mode mode) {
    CropStart start = MIDDLE;
    start.blur_rects = {{200, 200, 900, 700}, {4700, 300, 5400, 900}, {300, 2500, 1200, 3000}};
    auto d = dialog_in(mode, start);
    QWidget* viewport = d->canvas->viewport();
    const QPoint corner = d->canvas->mapFromScene(QPointF(d->selection().x1, d->selection().y1));
    QTest::mousePress(viewport, Qt::LeftButton, {}, corner);
    int step = 0;
    for (auto _ : state) {
        const Stopwatch::time_point t0 = Stopwatch::now();
        QTest::mouseEvent(QTest::MouseMove, viewport, Qt::NoButton, {}, corner + QPoint(step % 40, step % 30));
        viewport->repaint();
        state.SetIterationTime(seconds_since(t0));
        ++step;
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, corner);
    wait_for_decode(*d);
}

void BM_EffectPreview(benchmark::State& state, Mode mode) {
    auto d = dialog_in(mode);
    for (auto _ : state) {
        const Stopwatch::time_point t0 = Stopwatch::now();
        d->render_effect_preview();
        state.SetIterationTime(seconds_since(t0));
    }
    wait_for_decode(*d);
}

// OK once the full-size picture has been decoded, as it has by the time a
// user has placed the selection.
void BM_OkSoftBlur(benchmark::State& state) {
    for (auto _ : state) {
        CropDialog d(nullptr, photo("photo_baseline.jpg"), nullptr, prompts, MIDDLE);
        d.panel->mode_buttons[SOFT_BLUR]->click();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const Stopwatch::time_point t0 = Stopwatch::now();
        d.ok();
        state.SetIterationTime(seconds_since(t0));
        if (!std::holds_alternative<Image>(d.result)) state.SkipWithError("OK gave no image");
    }
}

void register_benchmarks() {
    using benchmark::RegisterBenchmark;
    auto timed = [](const std::string& name, auto fn) {
        return RegisterBenchmark(name.c_str(), fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const char* name : {"photo_baseline.jpg", "photo_progressive.jpg"}) {
        RegisterBenchmark((std::string("display_copy_alone/") + name).c_str(), BM_DisplayCopyAlone, name)
            ->Unit(benchmark::kMillisecond);
        timed(std::string("on_screen/") + name, [name](benchmark::State& s) { BM_OnScreen(s, name); })->Iterations(8);
    }
    timed("refined/photo_progressive.jpg", [](benchmark::State& s) { BM_Refined(s, "photo_progressive.jpg"); })
        ->Iterations(8);
    timed("drag_redraw/trim_rounded_framed", [](benchmark::State& s) { BM_DragRedraw(s, TRIM); });
    timed("drag_redraw/blur_three_regions", [](benchmark::State& s) { BM_DragRedraw(s, BLUR); });
    for (const auto& [name, mode] : {std::pair{"soft", SOFT}, {"soft_blur", SOFT_BLUR}, {"blur", BLUR}})
        timed(std::string("effect_preview/") + name, [mode](benchmark::State& s) { BM_EffectPreview(s, mode); });
    timed("ok/soft_blur_sigma40_feather7", BM_OkSoftBlur)->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [benchmark flags]\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    QLabel warm_up("トリミング");  // loads the Japanese fonts and the style once
    setup_app_style(&warm_up);
    warm_up.show();
    if (!QTest::qWaitForWindowExposed(&warm_up)) return 1;
    warm_up.hide();
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
