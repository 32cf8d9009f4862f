#pragma once

#include <optional>
#include <string>

#include "imaging/image.h"
#include "platform/base/clipboard_formats.h"

namespace orvane {

// The 32-bit bitmap with straight alpha; none when it cannot be built, so
// that the other formats still go on the clipboard.
std::optional<std::string> build_dibv5(const Image& img);
// The 24-bit bitmap of the image flattened onto white.
std::string build_dib_on_white(const Image& img);
// All three, the 24-bit bitmap first and then the PNG, so that a failure
// reported is theirs; throws when either of those two cannot be built.
ClipboardPayloads build_clipboard_payloads(const Image& img);

}  // namespace orvane
