#pragma once

#include <filesystem>

#include "support/image_fixtures.h"

// Writes a small opaque image as PNG, for tests that need a real file to drop.
inline void write_test_png(const std::filesystem::path& path, int w = 64, int h = 48,
                           uint32_t fill = orvane::rgba(40, 90, 160)) {
    orvane::testing::write_png(orvane::Image(w, h, fill), path);
}
