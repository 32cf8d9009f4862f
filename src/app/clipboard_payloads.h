#pragma once

#include <optional>
#include <string>

#include "imaging/image.h"
#include "platform/base/clipboard_formats.h"

namespace orvane {

std::optional<std::string> build_dibv5(const Image& img);
std::string build_dib_on_white(const Image& img);
ClipboardPayloads build_clipboard_payloads(const Image& img);

}  // namespace orvane
