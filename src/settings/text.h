#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Strips Unicode white space (the ideographic space U+3000 included) from
// both ends of UTF-8 text.
std::string trim(std::string_view text);

// `value` with `decimals` digits after the point, the exact binary value
// rounded correctly (0.125 gives "0.12").
std::string fixed_decimals(double value, int decimals);

}  // namespace orvane
