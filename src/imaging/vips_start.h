#pragma once

namespace orvane {

// Starts libvips for this process, on the main thread, before any image is
// read; false when it cannot start. Its operation cache is switched off: it
// would keep each decoder it ran alive with its buffers (some 400 MB for a
// 72 MP progressive JPEG), and no operation here is ever repeated on the
// same input, so over a session the memory would only grow. Its optional
// modules are not loaded: only its own JPEG, TIFF and WebP loaders are used.
bool start_image_library(const char* argv0);

}  // namespace orvane
