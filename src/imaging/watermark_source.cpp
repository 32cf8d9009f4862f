/*
 * Turns the watermark settings into an image or none. Any kind other than "none" or "text", even
 * an unknown one, ends at the file branch.
 */
#include "imaging/watermark_source.h"

#include <stdexcept>

#include "imaging/decode.h"
#include "imaging/text_render.h"
#include "platform/base/paths.h"
#include "settings/config_values.h"

namespace orvane {

std::optional<Image> get_watermark_source(const Config& cfg) {
    const std::string kind = string_or(cfg, "wm_type", "image");
    if (kind == "none") return std::nullopt;
    if (kind == "text") {
        std::string color = string_or(cfg, "wm_color", "");
        // A stored empty color also becomes black.
        if (color.empty()) color = "#000000";
        return render_text_watermark(string_or(cfg, "wm_text", ""), string_or(cfg, "wm_font_path", ""), color);
    }
    const Config& path = required_value(cfg, "watermark_path");
    // Checked before get, so the error names the setting and shows its value.
    if (!path.is_string()) throw std::runtime_error("setting \"watermark_path\" is not a file path: " + path.dump());
    return load_watermark_file(platform::path_from_utf8(path.get<std::string>()));
}

}  // namespace orvane
