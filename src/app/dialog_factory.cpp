/*
 * Runs each dialog modally on the stack and copies or moves its answer out before the dialog is
 * destroyed.
 */
#include "app/dialog_factory.h"

#include <exception>

#include "dialogs/placer/placer_dialog.h"

namespace orvane {

CropOutcome RealDialogs::crop(const std::filesystem::path& file, const CropStart& start) {
    CropDialog dialog(parent_, file, &store_, prompts_, start);
    dialog.exec();
    // A failure the dialog kept is rethrown only after exec() has returned, ahead of any use of
    // the result.
    if (dialog.failure) std::rethrow_exception(dialog.failure);
    return {std::move(dialog.result), dialog.last_rect, dialog.last_aspect, dialog.last_blur_rects};
}

PlacementOutcome RealDialogs::place(const PlacementRequest& r) {
    // An Image is passed by reference to avoid copying its pixels, so the request must outlive the
    // dialog; other sources are copied.
    const ImageInput base = std::visit(
        [](const auto& src) -> ImageInput {
            if constexpr (std::is_same_v<std::decay_t<decltype(src)>, Image>)
                return std::cref(src);
            else
                return src;
        },
        r.base);
    PlacerDialog dialog(parent_, prompts_, base, std::cref(r.watermark), r.start, &store_, /*allow_redo=*/true);
    dialog.setWindowTitle(r.title);
    dialog.exec();
    return {dialog.result, dialog.skipped};
}

}  // namespace orvane
