#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "imaging/color.h"
#include "imaging/image.h"

namespace orvane {

// The copy of a result made for posting to X.
struct XCopy {
    std::filesystem::path path;
    uint64_t bytes = 0;
    bool png = false;  // a PNG X serves as it is; otherwise a JPEG
    Image scaled;      // a PNG copy's pixels when they are not the result's own (scaled down); else empty
};

// Saves the X-ready copy of `result` in `dir` as `<stem>_x.png` or
// `<stem>_x.jpg` (`<stem>_x_<n>` when taken), never replacing a file:
// scaled down (Lanczos) to X's kept long side; an exact indexed PNG when it
// has few enough colours, a true-colour PNG when X keeps that one, otherwise
// a JPEG on `background` at quality 95, lowered in steps of 5 only as far
// as X's byte limit needs. `saved_bytes` gives the size of the full
// result's PNG, waiting for it if need be (it may be saved meanwhile): it
// tells whether a true-colour PNG can fit at all before one is made.
// Throws naming the file when it cannot be saved.
XCopy save_x_copy(const Image& result, const std::function<uint64_t()>& saved_bytes, const std::filesystem::path& dir,
                  const std::filesystem::path& dropped, Rgb background);

}  // namespace orvane
