#pragma once

#include <optional>
#include <string>

#include "settings/config.h"

namespace orvane {

// The one-line digest of the settings shown at the bottom of the main window.
std::string summary_line(const std::optional<Config>& cfg);

// The text of the help box.
std::string help_text();

}  // namespace orvane
