#pragma once

#include "platform/base/clipboard_formats.h"

namespace orvane::platform {

// Only the Windows clipboard takes the 32-bit bitmap; elsewhere the PNG and
// the 24-bit bitmap are offered, and the 32-bit one need not be built.
#ifdef _WIN32
inline constexpr bool CLIPBOARD_TAKES_DIBV5 = true;
#else
inline constexpr bool CLIPBOARD_TAKES_DIBV5 = false;
#endif

// Puts the payloads on the system clipboard, which may keep them; throws
// std::runtime_error with the system's text when the clipboard cannot take them.
void copy_payloads_to_clipboard(ClipboardPayloads payloads);

}  // namespace orvane::platform
