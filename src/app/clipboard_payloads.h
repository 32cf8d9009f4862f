#pragma once

#include <filesystem>
#include <optional>

#include "imaging/image.h"
#include "platform/base/clipboard_formats.h"

namespace orvane {

// The two bitmaps of an image, made in one pass over its rows: the 32-bit
// one with straight alpha, when asked for (none when it cannot be built, so
// that the other formats still go on the clipboard), and the 24-bit one
// flattened onto white. Throws when the 24-bit one cannot be built.
struct Bitmaps {
    std::optional<PayloadBytes> dibv5;
    PayloadBytes dib;
};
Bitmaps build_bitmaps(const Image& img, bool with_dibv5);

// The payloads of a job's result that the system clipboard takes: the
// bitmaps, then the PNG, which is the saved file itself, read back; only a
// file that cannot be read back (moved or deleted meanwhile) has the image
// encoded again. Throws when the 24-bit bitmap or the PNG cannot be had.
ClipboardPayloads build_clipboard_payloads(const Image& img, const std::filesystem::path& saved_png);

}  // namespace orvane
