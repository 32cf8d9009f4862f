#pragma once

#include <string>

#include "settings/config.h"

namespace orvane {

// What happens after a drop; every switch is on unless the record turns it off.
struct DropSwitches {
    bool crop_on_drop = true;
    bool preview_on_drop = true;
    bool copy_to_clipboard = true;
    bool open_url_on_done = true;
};
DropSwitches read_drop_switches(const Config& cfg);

// Where and under which name a dropped original is filed.
struct FilingSettings {
    bool enabled = false;       // only a JSON true switches filing on
    std::string dir;            // folder template, may be ""
    std::string pattern;        // file-name template, never ""
};
FilingSettings read_filing_settings(const Config& cfg);

// The output folder template; "" when `output_dir` is absent or not text.
std::string read_output_dir(const Config& cfg);

// The copy made for posting to X, beside the full result.
struct XCopySettings {
    bool enabled = false;          // only a JSON true switches it on
    std::string background;        // "#rrggbb" under the copy's transparent parts
    bool png_transparent = false;  // a PNG copy keeps them instead; only a JSON true
};
XCopySettings read_x_copy_settings(const Config& cfg);

// The placement preview's timeline frame as stored; "none" when unset.
std::string read_timeline_layout(const Config& cfg);

}  // namespace orvane
