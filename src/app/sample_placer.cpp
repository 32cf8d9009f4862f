/*
 * Wraps the placement dialog in a function that captures `prompts` by reference, so `prompts` must
 * outlive it.
 */
#include "app/sample_placer.h"

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"

namespace orvane {

PlaceOnSample sample_placer(Prompts& prompts) {
    return [&prompts](QWidget* parent, const std::filesystem::path& sample, const Image& watermark,
                      const Placement& start) -> std::optional<Placement> {
        PlacerDialog dialog(parent, prompts, sample, std::cref(watermark), start);
        dialog.panel->lock_unkept_controls();
        dialog.exec();
        const auto* chosen = std::get_if<Placement>(&dialog.result);
        // A result other than a Placement, such as a cancelled dialog's, counts as no choice.
        if (!chosen) return std::nullopt;
        return *chosen;
    };
}

}  // namespace orvane
