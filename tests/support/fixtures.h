#pragma once

#include <filesystem>

#include "imaging/image.h"
#include "imaging/png_writer.h"

// Writes a small opaque image as PNG, for tests that need a real file to drop.
inline void write_test_png(const std::filesystem::path& path, int w = 64, int h = 48,
                           uint32_t fill = orvane::rgba(40, 90, 160)) {
    orvane::save_png(orvane::Image(w, h, fill), path, /*overwrite=*/true);
}
