#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Strips Unicode white space (the ideographic space U+3000 included) from
// both ends of UTF-8 text.
std::string trim(std::string_view text);

}  // namespace orvane
