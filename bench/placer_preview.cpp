// The placement dialog on a photograph as the user meets it: one rebuild of
// the watermark's preview (at 50 % of the photograph's width, outlined, turned
// 30 degrees, opacity 70) beside the same watermark built at full size and
// reduced, a redraw while dragging (of one mark, and of the mark tiled), and
// a burst of wheel steps, which must move the watermark at once and rebuild
// it once.
// Usage: placer_preview PHOTO LOGO [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QGraphicsPixmapItem>
#include <QMouseEvent>
#include <QWheelEvent>

#include <chrono>
#include <cstdio>
#include <memory>

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"
#include "dialogs/placer/tile_layer.h"
#include "imaging/kernels/resize.h"
#include "imaging/vips_start.h"
#include "ui/preview_canvas.h"
#include "ui/services.h"
#include "watermark/geometry.h"
#include "watermark/preview.h"
#include "silent_prompts.h"

namespace orvane {
namespace {

// Answers nothing: the benchmark opens no message box or picker.

WatermarkStyle outlined_turned() {
    WatermarkStyle s;
    s.outline_enabled = true;
    s.rotation_deg = 30;
    return s;
}

struct Setup {
    SilentPrompts prompts;
    WatermarkStyle style = outlined_turned();
    std::unique_ptr<PlacerDialog> dialog;
    int rebuilds = 0;

    Setup(const char* photo, const char* logo) {
        dialog = std::make_unique<PlacerDialog>(nullptr, prompts, std::filesystem::path(photo),
                                                std::filesystem::path(logo),
                                                Placement{Anchor::Custom, 0.2, 0.2, 50, 70, style, {}});
        QObject::connect(dialog.get(), &PlacerDialog::preview_rebuilt, [this] { ++rebuilds; });
        dialog->show();
        QApplication::processEvents();
    }
    QWidget* viewport() const { return dialog->canvas->viewport(); }
};

Setup* setup = nullptr;

void BM_Rebuild(benchmark::State& state) {
    for (auto _ : state) setup->dialog->rebuild_preview();
    const PlacerDialog& d = *setup->dialog;
    const PlacementEditor& e = d.editor();
    state.SetLabel(std::to_string(e.shown().width) + "x" + std::to_string(e.shown().height) + " shown of a " +
                   std::to_string(e.full().width) + "-pixel-wide photograph");
}

// What the preview would cost built at the photograph's size and reduced.
void BM_RebuildAtFullSize(benchmark::State& state) {
    const PlacerDialog& d = *setup->dialog;
    for (auto _ : state) {
        const PlacementEditor& e = d.editor();
        const Image full = prepare_watermark(d.watermark(), e.full().width, e.size_percent(), e.style(), e.opacity(), true);
        const Size shown = display_size({full.width(), full.height()}, e.fit().scale);
        benchmark::DoNotOptimize(resize_lanczos(full, shown.width, shown.height).data());
    }
}

void send_drag_move(QWidget* viewport, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

void send_wheel_step(QWidget* viewport, int delta);

// One motion event of a drag and the repaint it causes.
void BM_DragRedraw(benchmark::State& state) {
    QWidget* viewport = setup->viewport();
    const QPoint grip = setup->dialog->watermark_item->pos().toPoint() + QPoint(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(viewport->mapToGlobal(grip)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    int step = 0;
    for (auto _ : state) {
        send_drag_move(viewport, grip + QPoint(step % 200, step % 100));
        viewport->repaint();
        ++step;
    }
}

// The same with the watermark tiled at 12 %: every tile moves with the grid.
void BM_TiledDragRedraw(benchmark::State& state) {
    PlacerDialog& d = *setup->dialog;
    d.panel->tile_check->setChecked(true);
    const double size = d.editor().size_percent();
    QWidget* viewport = setup->viewport();
    for (int i = 0; i < 19; ++i) send_wheel_step(viewport, -120);  // 50 % down to 12 %
    d.rebuild_preview();
    BM_DragRedraw(state);
    state.SetLabel(std::to_string(d.tile_layer->positions().size()) + " tiles shown");
    d.panel->tile_check->setChecked(false);
    while (d.editor().size_percent() < size) send_wheel_step(viewport, 120);
    QElapsedTimer waited;  // the pending rebuild lands before the next benchmark counts
    waited.start();
    while (waited.elapsed() < 2 * PlacerDialog::REBUILD_DELAY_MS) QApplication::processEvents();
}

// The same with X's four-picture timeline framed over the picture, the
// info line checking the mark against it at each motion.
void BM_DragRedrawWithTimeline(benchmark::State& state) {
    setup->dialog->timeline_choice->setCurrentText("4枚");
    BM_DragRedraw(state);
    setup->dialog->timeline_choice->setCurrentText("なし");
}

void send_wheel_step(QWidget* viewport, int delta) {
    const QPoint at(200, 150);
    QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Five wheel steps as fast as a hand turns the wheel; the time is that of
// the steps themselves (the watermark moves with each), and the counter
// tells how many rebuilds followed the burst.
void BM_WheelBurst(benchmark::State& state) {
    QWidget* viewport = setup->viewport();
    int bursts = 0;
    const int before = setup->rebuilds;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) send_wheel_step(viewport, bursts % 2 ? -120 : 120);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++bursts;
        QElapsedTimer waited;
        waited.start();
        while (setup->rebuilds - before < bursts && waited.elapsed() < 2000) QApplication::processEvents();
        while (waited.elapsed() < 2 * PlacerDialog::REBUILD_DELAY_MS) QApplication::processEvents();  // any late one
    }
    state.counters["rebuilds_per_burst"] = double(setup->rebuilds - before) / bursts;
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!orvane::start_image_library(argv[0])) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PHOTO LOGO [benchmark flags]\n", argv[0]);
        return 2;
    }
    orvane::Setup setup(argv[1], argv[2]);
    orvane::setup = &setup;
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("Rebuild", orvane::BM_Rebuild)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("RebuildAtFullSize", orvane::BM_RebuildAtFullSize)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("DragRedraw", orvane::BM_DragRedraw)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TiledDragRedraw", orvane::BM_TiledDragRedraw)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("DragRedrawWithTimeline", orvane::BM_DragRedrawWithTimeline)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("WheelBurst", orvane::BM_WheelBurst)->Unit(kMillisecond)->UseManualTime()->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
