#pragma once

#include <optional>
#include <string>

namespace orvane {

// The bytes offered on the clipboard for one image: a PNG file, a
// BITMAPV5HEADER bitmap with straight alpha, and a 24-bit BITMAPINFOHEADER
// bitmap flattened onto white for programs that know only the oldest format.
struct ClipboardPayloads {
    std::string png;
    std::optional<std::string> dibv5;  // none when it could not be built
    std::string dib;
};

}  // namespace orvane
