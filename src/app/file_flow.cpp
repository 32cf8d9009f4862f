#include "app/file_flow.h"

#include "ui/qt_text.h"
#include "settings/behaviour_view.h"
#include "watermark/source.h"

namespace orvane {
namespace {

// What a closed crop dialog leaves for the next one: its selection and preset
// when it had them, its blur regions always (none after a skip).
void carry(CropStart& start, const CropOutcome& closed) {
    if (closed.last_rect) start.rect = closed.last_rect;
    if (closed.last_aspect && !closed.last_aspect->empty()) start.aspect = closed.last_aspect;
    start.blur_rects = closed.last_blur_rects;
}

}  // namespace

std::optional<JobRequest> FileFlow::process_one(const std::filesystem::path& file) {
    const DropSwitches switches = read_drop_switches(store_.live());
    bool show_crop = switches.crop_on_drop;
    const bool show_preview = switches.preview_on_drop && watermark_kind(store_.live()) != WatermarkKind::None;
    CropStart carried;
    for (;;) {
        JobSource base = file;
        if (show_crop) {
            CropOutcome closed = dialogs_.crop(file, carried);
            if (std::holds_alternative<std::monostate>(closed.result)) return std::nullopt;
            carry(carried, closed);
            if (auto* image = std::get_if<Image>(&closed.result)) base = std::move(*image);
        }
        if (!show_preview) return JobRequest{std::move(base), store_.live(), std::nullopt, file};

        const Config& cfg = store_.live();
        const std::optional<Image> watermark = get_watermark_source(cfg);
        const QString title = "位置調整 — " + qs_path(file.filename());
        PlacementOutcome placed =
            dialogs_.place({base, *watermark, read_placement(cfg, PlacementReader::Placer), title});
        if (std::holds_alternative<std::monostate>(placed.result)) return std::nullopt;
        if (std::holds_alternative<RedoCrop>(placed.result)) {
            show_crop = true;
            continue;
        }
        WatermarkOrder order = write_back(std::get<Placement>(placed.result), placed.skipped);
        return JobRequest{std::move(base), store_.live(), std::move(order), file};
    }
}

WatermarkOrder FileFlow::write_back(const Placement& chosen, bool skipped) {
    store_.update([&](Config& cfg) { write_placement(cfg, chosen); });
    // The settings keep their own position and kind; only this job's order
    // takes the custom place, or no watermark at all.
    if (skipped) {
        WatermarkSource none;
        none.kind = WatermarkKind::None;
        return {none, chosen};
    }
    return {read_watermark_source(store_.live()), chosen};
}

}  // namespace orvane
