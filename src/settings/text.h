#pragma once

#include <string>
#include <string_view>

#include "settings/config.h"

namespace orvane {

// Strips Unicode white space (the ideographic space U+3000 included) from
// both ends of UTF-8 text.
std::string trim(std::string_view text);

// The string at `key`; `fallback` when the key is absent, null or not text.
std::string string_or(const Config& cfg, const std::string& key, const std::string& fallback);

// Whether `key` is on in the everyday sense: true, a non-zero number or a
// non-empty text; false, 0, "" and null are off; an absent key gives `fallback`.
bool truthy(const Config& cfg, const std::string& key, bool fallback);

}  // namespace orvane
