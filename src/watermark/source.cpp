/*
 * Turns watermark settings into pixels: the Config overload reads out a source and hands it to the
 * other, which renders the text or decodes the file.
 */
#include "watermark/source.h"

#include "imaging/decode.h"
#include "imaging/text/render.h"
#include "platform/base/paths.h"

namespace orvane {

std::optional<Image> get_watermark_source(const WatermarkSource& source) {
    switch (source.kind) {
    case WatermarkKind::None:
        return std::nullopt;
    case WatermarkKind::Text:
        return render_text_watermark(source.text, source.font_path, source.text_color);
    case WatermarkKind::Image:
        break;
    }
    return load_watermark_file(platform::path_from_utf8(source.path));
}

std::optional<Image> get_watermark_source(const Config& cfg) {
    // Checked first, so settings without a watermark never reach read_watermark_source.
    if (watermark_kind(cfg) == WatermarkKind::None) return std::nullopt;
    return get_watermark_source(read_watermark_source(cfg));
}

}  // namespace orvane
