#pragma once

#include <optional>
#include <string>

#include "settings/config.h"

namespace orvane {

// Percent-encodes UTF-8 text, keeping A-Z a-z 0-9 _ . - ~ / as they are.
std::string percent_encode(const std::string& text);

// The page to open after a job: `post_url` (the default posting page when
// unset) with `default_tweet` prefilled as text=; none when the setting is blank.
std::optional<std::string> build_post_url(const Config& cfg);

}  // namespace orvane
