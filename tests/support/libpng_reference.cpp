/*
 * Decodes a PNG held in memory with libpng and returns it as 8-bit RGBA. One Source on the stack
 * of libpng_decode is both the read cursor and the place where the error text is left, so the
 * callbacks and the decoder share their state through it. An error in either phase, image data or
 * trailing chunks, jumps back to the setjmp, where two flags decide whether the picture still
 * counts.
 */
#include "support/libpng_reference.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace orvane::testing {
namespace {

// Everything the error path reads lives here, in memory that longjmp keeps.
struct Source {
    explicit Source(const std::string& file) : bytes(file) {}
    // Held by reference: the string must outlive the Source.
    const std::string& bytes;
    size_t at = 0;
    bool ran_out = false, rows_done = false;
    std::string error;
    Image img;
    std::vector<png_bytep> rows;
};

void read_bytes(png_structp png, png_bytep out, size_t n) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // `at` never passes the size, so this subtraction cannot wrap, while `at + n` could.
    if (src->bytes.size() - src->at < n) {
        src->ran_out = true;
        png_error(png, "file ends here");
    }
    std::memcpy(out, src->bytes.data() + src->at, n);
    src->at += n;
}

void on_error(png_structp png, png_const_charp message) {
    static_cast<Source*>(png_get_io_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

std::optional<Image> libpng_decode(const std::string& file, std::string* error) {
    Source src(file);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &src, read_bytes);
    png_set_error_fn(png, &src, on_error, on_warning);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Set before the first read, since on_error jumps here; `png` and `info` keep their values
    // from before it until they are destroyed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // Both flags are needed: running out earlier leaves rows missing, and any other error
        // after the rows still refuses the file.
        if (src.rows_done && src.ran_out) return std::move(src.img);
        if (error) *error = src.error;
        return std::nullopt;
    }
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    src.img = Image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    // The row pointers lead into src.img, so it must not be replaced before the rows are read.
    for (int y = 0; y < src.img.height(); ++y) src.rows.push_back(src.img.row(y));
    png_read_image(png, src.rows.data());
    src.rows_done = true;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(src.img);
}

}  // namespace orvane::testing
