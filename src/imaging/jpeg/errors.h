#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace orvane::jpeg {

// libjpeg reports its errors through a callback that must not return; a jump
// back to the caller is the C library's own way, as C++ exceptions must not
// cross its frames. Each function that calls libjpeg sets `back` with setjmp
// first; objects with destructors are made before that or live only between
// two libjpeg calls.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    // Tells a warning that is expected from this stream (returns true) from
    // damaged data, which ends the work like an error.
    bool (*expected)(const jpeg_error_mgr&) = nullptr;
    char message[JMSG_LENGTH_MAX] = "";  // libjpeg's words for what ended it
};

// Sets `errors` up so that libjpeg's errors, and its warnings but those
// `expected` takes, jump back to `errors.back` with their message kept;
// returns what goes into a libjpeg object's `err`.
jpeg_error_mgr* jumping_errors(Errors& errors);

// The warnings that leave the picture whole, for `Errors::expected`: bytes
// that no segment holds before a marker (JWRN_EXTRANEOUS_DATA, as some
// cameras pad a scan's data: every block was read before them) and a JFIF
// version this libjpeg does not know (JWRN_JFIF_MAJOR, a number in a
// header). Every other warning is damaged data that libjpeg guesses past.
bool harmless_warning(const jpeg_error_mgr& errors);

}  // namespace orvane::jpeg
