/*
 * Turns entries of the flat settings record into small structs and strings, so that a missing or
 * mistyped entry yields a usable value instead of an exception.
 */
#include "settings/behaviour_view.h"

#include "settings/config_values.h"
#include "settings/keys.h"

namespace orvane {

// Uses truthy rather than is_true, so a hand-edited 0 or "" also turns a switch off, while the
// text "false" leaves it on.
DropSwitches read_drop_switches(const Config& cfg) {
    return {truthy(cfg, key::CROP_ON_DROP, defaults::DROP_SWITCH), truthy(cfg, key::PREVIEW_ON_DROP, defaults::DROP_SWITCH),
            truthy(cfg, key::COPY_TO_CLIPBOARD, defaults::DROP_SWITCH),
            truthy(cfg, key::OPEN_URL_ON_DONE, defaults::DROP_SWITCH)};
}

FilingSettings read_filing_settings(const Config& cfg) {
    FilingSettings f;
    f.enabled = is_true(cfg, key::MOVE_ORIGINAL_ENABLED);
    f.dir = string_or(cfg, key::ORIGINAL_DIR, "");
    f.pattern = string_or(cfg, key::ORIGINAL_FILENAME_PATTERN, "");
    // string_or hands back a stored "" unchanged, so this test covers an absent, non-text or empty
    // pattern alike.
    if (f.pattern.empty()) f.pattern = defaults::ORIGINAL_PATTERN;
    return f;
}

std::string read_output_dir(const Config& cfg) { return string_or(cfg, key::OUTPUT_DIR, ""); }

XCopySettings read_x_copy_settings(const Config& cfg) {
    return {is_true(cfg, key::X_COPY_ENABLED), string_or(cfg, key::X_COPY_BACKGROUND, std::string(defaults::X_COPY_BACKGROUND)),
            is_true(cfg, key::X_COPY_PNG_TRANSPARENT)};
}

std::string read_timeline_layout(const Config& cfg) {
    return string_or(cfg, key::X_TIMELINE_LAYOUT, std::string(defaults::X_TIMELINE_LAYOUT));
}

}  // namespace orvane
