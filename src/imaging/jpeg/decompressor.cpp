/*
 * Prepares a libjpeg decompressor, installing the error handler first because
 * jpeg_create_decompress can itself report errors.
 */
#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {

Decompressor::Decompressor(bool (*expected_warning)(const jpeg_error_mgr&)) {
    info.err = jumping_errors(errors);
    errors.expected = expected_warning;
    jpeg_create_decompress(&info);
}

}  // namespace orvane::jpeg
