#include "imaging/jpeg/progressive_rows.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/jpeg/ac_scans.h"
#include "imaging/jpeg/decompressor.h"
#include "imaging/jpeg/pieces_source.h"
#include "imaging/jpeg/scan_split.h"
#include "imaging/jpeg/scans_passed.h"
#include "imaging/jpeg/shared_coefficients.h"
#include "imaging/pixel_memory.h"

namespace orvane::jpeg {
namespace {

// The streams of AC scans, read into the shared coefficients by at most as
// many threads as there are cores (a file may hold hundreds of streams),
// each stream taken whole in the order they were added. A refinement waits
// only for scans of streams added before its own, which a thread has taken
// already: whatever the number of threads, the first stream not yet read
// through always has what it waits for. Where no thread can be started,
// the calling thread reads them all in finish().
class Streams {
public:
    explicit Streams(SharedCoefficients& into) : into_(into) {}
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
    ~Streams() { finish(); }

    // With `progress`, which counts it as a writer if it has scans, its
    // scans say there how far they have got, and its refinements wait there
    // for the scans they refine. Before start().
    void add(const Pieces& stream, ScansPassed* progress = nullptr) {
        if (!stream.empty()) streams_.push_back({&stream, progress});
    }
    void start() {
        const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), streams_.size());
        try {
            while (threads_.size() < threads) threads_.emplace_back([this] { read_left(); });
        } catch (const std::system_error&) {  // no thread to be had: those started, or this one, do the work
        }
    }
    // Reads what no thread has taken, waits for the threads; true where
    // every stream was read through.
    bool finish() {
        read_left();
        for (std::jthread& t : threads_)
            if (t.joinable()) t.join();
        return all_read_;
    }

private:
    struct Stream {
        const Pieces* pieces;
        ScansPassed* progress;
    };
    void read_left() {
        for (size_t i; (i = next_++) < streams_.size();) {
            const Stream& s = streams_[i];
            const bool read = decode_ac_scans(*s.pieces, into_, s.progress);
            if (s.progress) s.progress->writer_ended(read);
            if (!read) all_read_ = false;
        }
    }

    SharedCoefficients& into_;
    std::vector<Stream> streams_;
    std::atomic<size_t> next_ = 0;
    std::atomic<bool> all_read_ = true;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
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

// Reads the stream to its end: its `scans` scans and the markers after them.
bool read_all(Decompressor& d, int scans) {
    if (setjmp(d.errors.back)) return false;
    for (int done = 0;;) {
        const int step = jpeg_consume_input(&d.info);
        if (step == JPEG_SCAN_COMPLETED) ++done;
        if (step == JPEG_REACHED_EOI) return done == scans;
    }
}

// Starts the output, every scan being in.
bool start_output(Decompressor& main, int scans) {
    if (setjmp(main.errors.back)) return false;
    jpeg_start_output(&main.info, scans);
    return true;
}

// Decodes rows into `into` up to `until`.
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

// Ends the output.
bool finish(Decompressor& d) {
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
    Decompressor main(harmless_warning);
    coefficients.serve(main);
    // The luma's refinements follow right behind the scans they refine.
    // It outlives the threads that report and wait there.
    ScansPassed luma_in(!split->luma_low.empty() + !split->luma_detail.empty() + int(split->luma_refinements.size()));
    Streams streams(coefficients);
    streams.add(split->luma_low, &luma_in);
    streams.add(split->chroma);
    streams.add(split->luma_detail, &luma_in);
    for (const Pieces& refinement : split->luma_refinements) streams.add(refinement, &luma_in);
    streams.start();
    // This thread reads the DC meanwhile, then what streams are left.
    const bool read = start_main(main, split->main, {into.width(), into.height()}) && read_all(main, split->main_scans);
    const bool all_read = streams.finish();
    if (!read || !all_read || !start_output(main, split->main_scans)) return {};
    // The output reads nothing of the file, nor the blocks it has passed.
    if (bytes == FileBytes::let_go) release_pages(const_cast<uint8_t*>(file.data()), file.size());
    const auto let_go = [&] { coefficients.let_go_of_output(main.info); };

    RowsDecoded out;
    const int height = into.height();
    for (int rows = std::min(BAND_ROWS, height); rows < height; rows = std::min(rows + BAND_ROWS, height)) {
        if (!read_rows(main, into, rows)) return out;
        let_go();
        decoded(rows);
        out.told = rows;
    }
    if (!read_rows(main, into, height) || !finish(main)) return out;
    decoded(height);
    return {true, height};
}

}  // namespace orvane::jpeg
