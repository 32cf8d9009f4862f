#include "app/file_flow.h"

#include "ui/qt_text.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"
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
        if (!show_preview) return JobRequest{std::move(base), store_.live(), file};

        const Config& cfg = store_.live();
        const std::optional<Image> watermark = get_watermark_source(cfg);
        const Placement start = read_placement(cfg, PlacementReader::Placer);
        const QString title = "位置調整 — " + qs_path(file.filename());
        PlacementOutcome placed = dialogs_.place(
            {base, *watermark, start.size_percent, start.opacity, start.x_ratio, start.y_ratio, read_style(cfg), title});
        if (std::holds_alternative<std::monostate>(placed.result)) return std::nullopt;
        if (std::holds_alternative<RedoCrop>(placed.result)) {
            show_crop = true;
            continue;
        }
        return JobRequest{std::move(base), write_back(std::get<PlacementChoice>(placed.result), placed.skip_once), file};
    }
}

Config FileFlow::write_back(const PlacementChoice& choice, bool skip_once) {
    store_.update([&](Config& cfg) {
        write_placement(cfg, {Anchor::Custom, choice.x_ratio, choice.y_ratio, choice.size_pct, choice.opacity});
        write_style(cfg, choice.style);
    });
    // The settings keep their own position and kind; only this job's copy changes.
    Config cfg_this = store_.live();
    cfg_this[key::POSITION] = std::string(position_label(Anchor::Custom));
    if (skip_once) cfg_this[key::WM_TYPE] = "none";
    return cfg_this;
}

}  // namespace orvane
