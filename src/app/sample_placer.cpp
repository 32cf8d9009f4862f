#include "app/sample_placer.h"

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"

namespace orvane {

PlaceOnSample sample_placer(Prompts& prompts) {
    return [&prompts](QWidget* parent, const std::filesystem::path& sample, const Image& watermark,
                      const SamplePlacement& start) -> std::optional<SamplePlacement> {
        WatermarkStyle style = start.style;
        PlacerDialog dialog(parent, prompts, sample, std::cref(watermark), start.size_pct, start.opacity,
                            start.x_ratio, start.y_ratio, &style);
        dialog.panel->lock_unkept_controls();
        dialog.exec();
        const auto* chosen = std::get_if<PlacementChoice>(&dialog.result);
        if (!chosen) return std::nullopt;
        return SamplePlacement{chosen->x_ratio, chosen->y_ratio, chosen->size_pct, chosen->opacity, chosen->style};
    };
}

}  // namespace orvane
