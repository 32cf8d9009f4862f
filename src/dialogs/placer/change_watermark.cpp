// ウォーターマーク変更: another image or text, kept in the settings at once.
#include <exception>

#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/watermark_picker_dialog.h"
#include "settings/store.h"
#include "ui/services.h"
#include "watermark/source.h"

namespace orvane {

void PlacerDialog::change_watermark() {
    const WatermarkSource start = settings_ && settings_->record() ? read_source_keys(*settings_->record()) : WatermarkSource{};
    WatermarkPickerDialog picker(this, prompts_, start);
    picker.exec();
    if (!picker.result) return;
    if (settings_) {
        try {
            settings_->update([&](Config& c) { write_source_keys(c, *picker.result); });
        } catch (const std::exception&) {
            // Kept in memory; the next save writes it.
        }
    }
    use_watermark(*picker.result);
}

// The tint of the style still applies; a text is rendered in black.
void PlacerDialog::use_watermark(const WatermarkSource& source) {
    try {
        set_watermark(get_watermark_source(source).value());
        rebuild_preview();
    } catch (const std::exception& e) {
        prompts_.error(this, "エラー", QString("ウォーターマーク変更に失敗しました\n") + QString::fromUtf8(e.what()));
    }
}

}  // namespace orvane
