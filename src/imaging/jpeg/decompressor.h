#pragma once

#include "imaging/jpeg/errors.h"

namespace orvane::jpeg {

// A decompressor whose errors and warnings jump back to `errors.back`.
struct Decompressor {
    jpeg_decompress_struct info{};
    Errors errors{};

    explicit Decompressor(bool (*expected_warning)(const jpeg_error_mgr&) = nullptr);
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

}  // namespace orvane::jpeg
