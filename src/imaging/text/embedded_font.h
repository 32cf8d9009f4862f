#pragma once

#include <span>

namespace orvane {

// The bytes of the font compiled into the program (Karla Regular, SIL Open
// Font License; see resources/fonts/Karla-OFL.txt), so text renders even on
// a machine with no usable font.
std::span<const unsigned char> embedded_font();

}  // namespace orvane
