#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace orvane::jpeg {

// libjpeg reports its errors through a callback that must not return; a jump
// back to the decode is the C library's own way, as C++ exceptions must not
// cross its frames. Each function that calls libjpeg sets `back` with setjmp
// first; objects with destructors are made before that or live only between
// two libjpeg calls.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    // Tells a warning that is expected from this stream (returns true) from
    // damaged data, which ends the decode like an error.
    bool (*expected)(const jpeg_error_mgr&) = nullptr;
};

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
