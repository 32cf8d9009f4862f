#pragma once

#include <optional>

#include "platform/base/payload_bytes.h"

namespace orvane {

// The bytes offered on the clipboard for one image: a PNG file, a
// BITMAPV5HEADER bitmap with straight alpha, and a 24-bit BITMAPINFOHEADER
// bitmap flattened onto white for programs that know only the oldest format.
struct ClipboardPayloads {
    PayloadBytes png;
    std::optional<PayloadBytes> dibv5;  // none when not built or when it could not be
    PayloadBytes dib;
};

}  // namespace orvane
