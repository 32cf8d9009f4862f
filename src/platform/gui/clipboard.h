#pragma once

#include "platform/base/clipboard_formats.h"

namespace orvane::platform {

// Puts the payloads on the system clipboard, which may keep them; throws
// std::runtime_error with the system's text when the clipboard cannot take them.
void copy_payloads_to_clipboard(ClipboardPayloads payloads);

}  // namespace orvane::platform
