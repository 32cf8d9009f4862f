#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {
namespace {

[[noreturn]] void give_up(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1); }

// A warning is damaged data that libjpeg would guess its way past.
void on_message(j_common_ptr info, int level) {
    const Errors& errors = *reinterpret_cast<Errors*>(info->err);
    if (level < 0 && !(errors.expected && errors.expected(errors.manager))) give_up(info);
}

}  // namespace

Decompressor::Decompressor(bool (*expected_warning)(const jpeg_error_mgr&)) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = give_up;
    errors.manager.emit_message = on_message;
    errors.expected = expected_warning;
    jpeg_create_decompress(&info);
}

}  // namespace orvane::jpeg
