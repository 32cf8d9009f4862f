#pragma once

#include <cstdlib>
#include <span>
#include <string>

#include <jpeglib.h>

#include "imaging/image.h"

namespace orvane::testing {

// How libjpeg writes a progressive (or a baseline) JPEG of an opaque image.
struct ProgressiveJpeg {
    int quality = 88;
    bool grey = false;
    int luma_h = 2, luma_v = 2;             // the luma's sampling; chroma at 1 x 1
    std::span<const jpeg_scan_info> scans = {};  // empty: libjpeg's own script
    int restart_rows = 0;                   // a restart interval of this many MCU rows
    bool baseline = false;                  // without `scans`: one sequential scan instead
};

inline std::string progressive_jpeg(const Image& img, const ProgressiveJpeg& how) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(img.width());
    info.image_height = JDIMENSION(img.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    if (how.grey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, how.quality, TRUE);
    info.comp_info[0].h_samp_factor = how.luma_h;
    info.comp_info[0].v_samp_factor = how.luma_v;
    info.restart_in_rows = how.restart_rows;
    if (!how.scans.empty()) {
        info.scan_info = how.scans.data();
        info.num_scans = int(how.scans.size());
    } else if (!how.baseline) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(img.row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

}  // namespace orvane::testing
