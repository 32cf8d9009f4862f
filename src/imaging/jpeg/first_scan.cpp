/*
 * Runs libjpeg in buffered-image mode, where reading scans and producing rows are separate steps.
 * Scans are consumed until one completes with every component's DC known, then a single output
 * pass renders what the coefficients hold at that point.
 */
#include "imaging/jpeg/first_scan.h"

#include <cstdlib>
#include <memory>

#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {
namespace {

bool takes(J_COLOR_SPACE space) { return space == JCS_YCbCr || space == JCS_GRAYSCALE || space == JCS_RGB; }

// A `coef_bits` entry is -1 until a scan brings that coefficient, then the count of its low bits
// still missing.
bool every_dc_read(const jpeg_decompress_struct& info) {
    for (int c = 0; c < info.num_components; ++c)
        if (info.coef_bits[c][0] < 0) return false;
    return true;
}

void take_profile(jpeg_decompress_struct& info, FirstScan& out) {
    JOCTET* data = nullptr;
    unsigned int size = 0;
    if (!jpeg_read_icc_profile(&info, &data, &size)) return;
    // libjpeg allocates the profile with malloc and leaves it to the caller; the holder frees it
    // even if `assign` throws.
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
    out.icc_profile.assign(data, data + size);
}

// False where libjpeg gave up or the file is not one to take.
bool decode(Decompressor& d, std::span<const uint8_t> file, FirstScan& out) {
    jpeg_decompress_struct& info = d.info;
    // Every libjpeg error below returns here a second time; `d` and `out` belong to the caller, so
    // the jump skips neither's destructor.
    if (setjmp(d.errors.back)) return false;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    // Must come before the header is read, as markers are kept only if asked for beforehand.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);  // the colour profile
    jpeg_read_header(&info, TRUE);
    if (!info.progressive_mode || !takes(info.jpeg_color_space)) return false;
    take_profile(info, out);
    out.size = {int(info.image_width), int(info.image_height)};
    out.grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.buffered_image = TRUE;
    info.scale_num = 1;
    info.scale_denom = 8;
    info.do_block_smoothing = FALSE;  // it would guess AC detail, at several times the cost
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    for (;;) {
        const int step = jpeg_consume_input(&info);
        // One interleaved DC scan ends the loop at once; with Y, Cb and Cr sent apart it ends
        // after the third.
        if (step == JPEG_SCAN_COMPLETED && every_dc_read(info)) break;
        if (step == JPEG_REACHED_EOI) return false;
    }
    // The output size is known only after jpeg_start_decompress: a width of 1001 gives 126.
    out.pixels = Image(int(info.output_width), int(info.output_height));
    jpeg_start_output(&info, info.input_scan_number);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    return true;
}

}  // namespace

std::optional<FirstScan> read_first_scan(std::span<const uint8_t> file) {
    Decompressor d;
    FirstScan out;
    if (!decode(d, file, out)) return std::nullopt;
    return out;
}

}  // namespace orvane::jpeg
