#include "imaging/jpeg/progressive_rows.h"

#include <algorithm>
#include <optional>
#include <thread>

#include <jerror.h>

#include "imaging/jpeg/ac_scans.h"
#include "imaging/jpeg/decompressor.h"
#include "imaging/jpeg/first_scans_passed.h"
#include "imaging/jpeg/pieces_source.h"
#include "imaging/jpeg/scan_split.h"
#include "imaging/jpeg/shared_coefficients.h"
#include "imaging/pixel_memory.h"

namespace orvane::jpeg {
namespace {

// The main stream's last scan refines luma coefficients read apart.
bool luma_read_apart(const jpeg_error_mgr& e) {
    return e.msg_code == JWRN_BOGUS_PROGRESSION && e.msg_parm.i[0] == 0 && e.msg_parm.i[1] > 0;
}

// A stream of AC scans read on a thread of its own into the shared coefficients.
class Apart {
public:
    // Refinements wait in `progress` for the first scans they refine.
    void start(const Pieces& stream, SharedCoefficients& into, FirstScansPassed* progress = nullptr) {
        if (!stream.empty()) thread_ = std::jthread([this, &stream, &into, progress] { read_ = decode_ac_scans(stream, into, progress); });
    }
    // First scans that say in `progress` how far they have got.
    void start_first_scans(const Pieces& stream, SharedCoefficients& into, FirstScansPassed& progress) {
        if (stream.empty()) return;
        progress.writer_started();
        thread_ = std::jthread([this, &stream, &into, &progress] {
            read_ = decode_ac_scans(stream, into, &progress);
            progress.writer_ended();
        });
    }
    bool finish() {
        if (thread_.joinable()) thread_.join();
        return read_;
    }

private:
    bool read_ = true;
    std::jthread thread_;
};

bool takes(const jpeg_decompress_struct& info) {
    return (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr) ||
           (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE);
}

// Starts the main stream with the settings libvips' JPEG loader decodes
// with (libjpeg's defaults) but for the output, RGBA directly, and no block
// smoothing, which the file's scans would not bring about at the end and
// which the coefficients read apart would.
bool start_main(Decompressor& d, const Pieces& stream, Size size) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.errors.back)) return false;
    read_pieces(info, stream);
    jpeg_read_header(&info, TRUE);
    if (!takes(info) || Size{int(info.image_width), int(info.image_height)} != size) return false;
    info.buffered_image = TRUE;
    info.do_block_smoothing = FALSE;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    return true;
}

// Reads scans `from` + 1 to `through` of a started stream.
bool read_scans(Decompressor& d, int from, int through) {
    if (setjmp(d.errors.back)) return false;
    for (int done = from; done < through;) {
        const int step = jpeg_consume_input(&d.info);
        if (step == JPEG_REACHED_EOI) return false;
        if (step == JPEG_SCAN_COMPLETED) ++done;
    }
    return true;
}

// Starts the output at the main stream's last scan, the scans read apart being in.
bool start_last_scan(Decompressor& main, int last_scan) {
    if (setjmp(main.errors.back)) return false;
    jpeg_start_output(&main.info, last_scan);
    return true;
}

// Decodes rows into `into` up to `until`; libjpeg reads the last scan as far
// as they need.
bool read_rows(Decompressor& d, Image& into, int until) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.errors.back)) return false;
    while (int(info.output_scanline) < until) {
        JSAMPROW rows[16];
        const int n = std::min<int>(16, until - int(info.output_scanline));
        for (int i = 0; i < n; ++i) rows[i] = into.row(int(info.output_scanline) + i);
        jpeg_read_scanlines(&info, rows, JDIMENSION(n));
    }
    return true;
}

// The markers after the last scan, read to EOI as libjpeg's whole-file
// decode reads them.
bool read_to_end(Decompressor& d) {
    if (setjmp(d.errors.back)) return false;
    jpeg_finish_output(&d.info);
    jpeg_finish_decompress(&d.info);
    return true;
}

// Bands of this many rows (at least) are told at once.
constexpr int BAND_ROWS = 32;

}  // namespace

RowsDecoded decode_progressive_rows(std::span<const uint8_t> file, Image& into,
                                    const std::function<void(int rows)>& decoded, FileBytes bytes) {
    const std::optional<ScanSplit> split = split_scans(file);
    if (!split) return {};
    SharedCoefficients coefficients;  // outlives the decompressors it serves
    Decompressor main{luma_read_apart};
    coefficients.serve(main);
    // The luma's refinements follow right behind the first scans they refine.
    FirstScansPassed luma_firsts;  // outlives the threads that report and wait there
    Apart chroma, luma_low, luma_detail, luma_refined;
    luma_low.start_first_scans(split->luma_low, coefficients, luma_firsts);
    luma_detail.start_first_scans(split->luma_detail, coefficients, luma_firsts);
    luma_refined.start(split->luma_refined, coefficients, &luma_firsts);
    chroma.start(split->chroma, coefficients);
    // This thread reads the DC meanwhile.
    if (!start_main(main, split->main, {into.width(), into.height()}) || !read_scans(main, 0, split->main_scans_before_rows) ||
        !luma_low.finish() || !luma_detail.finish() || !luma_refined.finish() || !chroma.finish())
        return {};
    if (!start_last_scan(main, split->main_scans)) return {};
    // Once the output is under way, what is behind it is read no more: the
    // streams read apart are done and the main stream's last scan is being read.
    const auto let_go = [&] {
        coefficients.let_go_of_output(main.info);
        const uint8_t* read = main.info.src->next_input_byte;
        if (bytes == FileBytes::let_go && read > file.data() && read <= file.data() + file.size())
            release_pages(const_cast<uint8_t*>(file.data()), size_t(read - file.data()));
    };
    let_go();

    RowsDecoded out;
    const int height = into.height();
    for (int rows = std::min(BAND_ROWS, height); rows < height; rows = std::min(rows + BAND_ROWS, height)) {
        if (!read_rows(main, into, rows)) return out;
        let_go();
        decoded(rows);
        out.told = rows;
    }
    if (!read_rows(main, into, height) || !read_to_end(main)) return out;
    decoded(height);
    return {true, height};
}

}  // namespace orvane::jpeg
