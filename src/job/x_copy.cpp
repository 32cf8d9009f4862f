#include "job/x_copy.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>
#include <optional>

#include "imaging/jpeg_writer.h"
#include "imaging/kernels/resize.h"
#include "imaging/pixel_memory.h"
#include "imaging/png/indexed.h"
#include "imaging/png/writer.h"
#include "job/job.h"
#include "platform/base/temp_file.h"
#include "x/x_rules.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// A true-colour PNG is tried only when the full result's PNG, shrunk with
// the picture, would come near what X keeps: a photograph never does, and
// its PNG would cost as much as the JPEG itself.
constexpr double PNG_TRY_MARGIN = 1.25;
constexpr int FIRST_QUALITY = 95, QUALITY_STEP = 5, LAST_QUALITY = 5;
// The quality made while the result is: where a detailed photograph lands,
// and where most other pictures fit; whether the step above fits too is
// told by sampled bands at the end.
constexpr int DRAFT_QUALITY = 90;

Size size_for_x(const Image& result) {
    const int long_side = std::max(result.width(), result.height());
    if (long_side <= x::RULES.kept_long_side) return {result.width(), result.height()};
    const double f = double(x::RULES.kept_long_side) / long_side;
    return {std::max(1, int(result.width() * f + 0.5)), std::max(1, int(result.height() * f + 0.5))};
}

// The copy's picture: the result as it is, or scaled down (Lanczos) to X's
// kept long side. Without the scaled picture given, it is made a window of
// rows at a time as it is read, from the result's rows as they become
// final: that is how the draft makes it whole.
class Picture {
public:
    explicit Picture(const Image& result, Image scaled = {})
        : result_(result), size_(size_for_x(result)), whole_(std::move(scaled)) {
        if (scaled_rows()) rows_.emplace(Size{result.width(), result.height()}, size_.width, size_.height);
    }

    static constexpr int BAND = 256;  // rows made at a time

    Size size() const { return size_; }
    bool scaled() const { return size_ != Size{result_.width(), result_.height()}; }

    // take(image, first, count) for rows [from, to) in order, a band at a
    // time: rows [first, first + count) of `image`. Before each band,
    // ready(n) returns once the result's rows [0, n) are final. Scaled rows
    // are made into `whole` when given (an image of the picture's size),
    // else into a band of their own.
    template <class Take>
    void rows(int from, int to, Take&& take, const std::function<void(int)>& ready = {}, Image* whole = nullptr) const {
        if (!whole_.empty()) return take(whole_, from, to - from);
        Image band;
        for (int y = from; y < to; y += BAND) {
            const int end = std::min(to, y + BAND);
            if (ready) ready(rows_ ? rows_->source_rows(end) : end);
            if (!rows_) {
                take(result_, y, end - y);
            } else if (whole) {
                rows_->make_in(result_, y, end, *whole);
                take(*whole, y, end - y);
            } else {
                rows_->make(result_, y, end, band);
                take(band, 0, end - y);
            }
        }
    }
    // The first row of the result that rows from `row` on read.
    int first_source_row(int row) const { return rows_ ? rows_->first_source_row(row) : row; }

    // The picture whole; a scaled one only where it was given.
    const Image& whole() const { return scaled() ? whole_ : result_; }
    // The scaled picture given, taken away.
    Image take_scaled() { return std::move(whole_); }

private:
    bool scaled_rows() const { return scaled() && whole_.empty(); }

    const Image& result_;
    Size size_;
    Image whole_;
    std::optional<LanczosRows> rows_;
};

// Bands of rows spread over the picture, stitched. The ratio of their
// JPEG's bytes at two qualities is the whole picture's within a few
// percent: within 3 % on the corpus's photograph and illustrations, where
// the bands' bytes per row, from four times the rows, told the whole's
// bytes only within 7 %. Whole 8-row blocks, so that the bands code as they
// do in place.
constexpr int SAMPLE_BANDS = 8, BAND_ROWS = 16;
// Pictures of fewer rows are made whole at each quality judged: that costs
// little, and is exact.
constexpr int SAMPLED_FROM_ROWS = 2048;

// The sampled bands' JPEG bytes at `quality`; the bands go to the encoder
// where they are.
double sampled_bytes(const Picture& pic, Rgb background, int quality) {
    const int height = pic.size().height;
    JpegEncoder encoder({pic.size().width, SAMPLE_BANDS * BAND_ROWS}, background, quality, HuffmanTables::standard);
    for (int b = 0; b < SAMPLE_BANDS; ++b) {
        const int from = (height - BAND_ROWS) * b / (SAMPLE_BANDS - 1) / 8 * 8;
        pic.rows(from, from + BAND_ROWS, [&](const Image& src, int first, int count) { encoder.add(src, first, count); });
    }
    return double(encoder.finish().size());
}

ByteBlocks jpeg_of(const Picture& pic, Rgb background, int quality, HuffmanTables tables) {
    JpegEncoder encoder(pic.size(), background, quality, tables);
    pic.rows(0, pic.size().height, [&](const Image& src, int first, int count) { encoder.add(src, first, count); });
    return encoder.finish();
}

// The draft, from the result's rows read once in order as they become
// final: made(n, scaled) follows each band of a scaled picture, its rows
// [0, n) being made.
XCopyDraft draft_of(const Picture& pic, Rgb background, const std::function<void(int)>& ready = {},
                    const std::function<void(int, Image&)>& made = {}) {
    png::ColourGather colours(x::RULES.palette_colours);
    JpegEncoder encoder(pic.size(), background, DRAFT_QUALITY, HuffmanTables::standard);
    Image scaled = pic.scaled() ? Image(pic.size().width, pic.size().height) : Image();
    pic.rows(0, pic.size().height, [&](const Image& src, int first, int count) {
        encoder.add(src, first, count);
        colours.add(src.row(first), src.width(), count);
        if (made && !scaled.empty()) made(first + count, scaled);
    }, ready, scaled.empty() ? nullptr : &scaled);
    return {encoder.finish(), colours.palette().has_value(), std::move(scaled)};
}

// Standard Huffman tables, unless the quality step above was refused by
// less than fitted tables save: those cost three times the time and the
// whole picture's coefficients in memory, for about 5 % fewer bytes, which
// matter only where they keep a step of quality.
constexpr double FITTED_GAIN = 1.08;

// `jpeg` at `quality` fits; the step above, which did not with the
// standard tables at `above` bytes, may with fitted ones.
ByteBlocks with_step_above(const Picture& pic, Rgb background, int quality, double above, ByteBlocks jpeg) {
    const double limit = double(x::RULES.max_bytes);
    if (quality < FIRST_QUALITY && double(jpeg.size()) <= limit && above <= FITTED_GAIN * limit) {
        ByteBlocks fitted = jpeg_of(pic, background, quality + QUALITY_STEP, HuffmanTables::fitted);
        if (double(fitted.size()) <= limit) return fitted;
    }
    return jpeg;
}

// The highest of the qualities 95, 90, ... 5 whose JPEG stays within X's
// byte limit (the lowest when none does), the draft's JPEG being the one at
// its quality. Each other quality is first judged on the sampled bands (the
// draft's bytes, times the bands' at that quality over theirs at the
// draft's), with a little room for their error, and made on the whole
// picture only where they say it may fit: most pictures cost no encoding
// beyond the draft's, or one.
ByteBlocks highest_fitting_jpeg(const Picture& pic, Rgb background, ByteBlocks draft_jpeg) {
    const double limit = double(x::RULES.max_bytes), draft_bytes = double(draft_jpeg.size());
    const bool sampled = pic.size().height >= SAMPLED_FROM_ROWS;
    constexpr double ROOM = 0.95;
    double draft_sampled = 0;  // the bands' bytes at the draft's quality, once needed
    double above = 0;          // the bytes, made or predicted, of the step above
    for (int quality = FIRST_QUALITY;; quality -= QUALITY_STEP) {
        const bool last = quality <= LAST_QUALITY;
        if (quality != DRAFT_QUALITY && sampled && !last) {
            if (draft_sampled == 0) draft_sampled = sampled_bytes(pic, background, DRAFT_QUALITY);
            const double predicted = draft_bytes * sampled_bytes(pic, background, quality) / draft_sampled;
            if (predicted > ROOM * limit) {
                above = predicted;
                continue;
            }
        }
        ByteBlocks jpeg = quality == DRAFT_QUALITY ? std::move(draft_jpeg) : jpeg_of(pic, background, quality, HuffmanTables::standard);
        if (double(jpeg.size()) <= limit || last) return with_step_above(pic, background, quality, above, std::move(jpeg));
        above = double(jpeg.size());
    }
}

struct Encoded {
    ByteBlocks bytes;
    bool png = false;
};

Encoded png_bytes(const std::string& png) {
    Encoded e{{}, true};
    e.bytes.append(png);
    return e;
}

std::optional<Encoded> indexed_for_x(const Image& img) {
    std::optional<std::string> indexed = png::encode_indexed_png(img);
    if (!indexed || indexed->size() > x::RULES.max_bytes) return std::nullopt;
    return png_bytes(*indexed);
}

// The JPEG is chosen before the full result's PNG size is known, which it
// then waits for: a photograph's copy is ready about when its PNG is.
Encoded encode_for_x(const Picture& pic, double shrink, const std::function<uint64_t()>& saved_bytes, Rgb background,
                     XCopyDraft draft) {
    if (draft.few_colours)
        if (std::optional<Encoded> indexed = indexed_for_x(pic.whole())) return std::move(*indexed);
    ByteBlocks jpeg = highest_fitting_jpeg(pic, background, std::move(draft.jpeg));
    const uint64_t pixels = uint64_t(pic.size().width) * uint64_t(pic.size().height);
    const uint64_t kept = std::min<uint64_t>(x::RULES.max_bytes, pixels - 1);
    if (double(saved_bytes()) * shrink <= kept * PNG_TRY_MARGIN) {
        std::string png = encode_png(pic.whole());
        if (png.size() <= kept) return png_bytes(png);
    }
    return {std::move(jpeg), false};
}

// Writes the bytes under the first free name; never replaces a file.
fs::path save_unique_bytes(const ByteBlocks& bytes, const fs::path& dir, const fs::path& dropped, const char* ext) {
    platform::TempFile file;
    std::error_code ec = file.create(dir);
    for (std::string_view piece : bytes.pieces())
        if (!ec) ec = file.write(piece);
    if (!ec) ec = file.finish();
    if (ec) fail_to_save(ec, unique_output_path(dir, dropped, "_x", ext));
    return publish_unique(file, dir, dropped, "_x", ext);
}

}  // namespace

struct XCopyStart::Thread {
    Rgb background;
    ResultRows result_rows;
    std::mutex lock;
    std::condition_variable more;
    int final_rows = 0;
    bool stopped = false;
    std::future<XCopyDraft> draft;

    // Until rows [0, rows) are final; throws once the start is stopped.
    void wait_for(int rows) {
        std::unique_lock hold(lock);
        more.wait(hold, [&] { return final_rows >= rows || stopped; });
        if (stopped) throw std::runtime_error("X用コピーは中止されました");
    }

    XCopyDraft make(const Image& result) {
        const Picture pic(result);
        const auto ready = [this](int rows) { wait_for(rows); };
        if (result_rows == ResultRows::kept || !pic.scaled()) return draft_of(pic, background, ready);
        // The result's pages that were read become the scaled picture's
        // next rows: a process of its own (the batch) then needs little
        // fresh memory for them.
        uint8_t* const lent = const_cast<uint8_t*>(result.data());
        std::optional<PageHandover> handover;
        return draft_of(pic, background, ready, [&](int made, Image& scaled) {
            if (!handover) handover.emplace(lent, result.byte_size(), scaled.data(), scaled.byte_size());
            const int height = pic.size().height;
            const int done_with = made < height ? pic.first_source_row(made) : result.height();
            handover->advance(lent + result.stride() * size_t(done_with), scaled.row(made),
                              scaled.row(std::min(height, made + Picture::BAND)));
        });
    }
};

XCopyStart::XCopyStart(Rgb background, ResultRows rows) : thread_(std::make_unique<Thread>()) {
    thread_->background = background;
    thread_->result_rows = rows;
}

XCopyStart::~XCopyStart() {
    {
        std::lock_guard hold(thread_->lock);
        thread_->stopped = true;
    }
    thread_->more.notify_all();
    if (thread_->draft.valid()) thread_->draft.wait();
}

void XCopyStart::rows_final(const Image& result, int rows) {
    Thread& t = *thread_;
    {
        std::lock_guard hold(t.lock);
        t.final_rows = rows;
    }
    t.more.notify_all();
    if (!t.draft.valid()) t.draft = std::async(std::launch::async, [&t, &result] { return t.make(result); });
}

XCopyDraft XCopyStart::finish() {
    if (!thread_->draft.valid()) throw std::logic_error("no rows were told final");
    return thread_->draft.get();
}

XCopy save_x_copy(const Image& result, const std::function<uint64_t()>& saved_bytes, const fs::path& dir,
                  const fs::path& dropped, Rgb background, XCopyStart* start) {
    XCopyDraft draft = start ? start->finish() : draft_of(Picture(result), background);
    Picture pic(result, std::move(draft.scaled));
    const double shrink = double(pic.size().width) * pic.size().height / (double(result.width()) * result.height());
    Encoded encoded = encode_for_x(pic, shrink, saved_bytes, background, std::move(draft));
    XCopy copy;
    copy.png = encoded.png;
    copy.bytes = encoded.bytes.size();
    copy.path = save_unique_bytes(encoded.bytes, dir, dropped, encoded.png ? ".png" : ".jpg");
    if (copy.png) copy.scaled = pic.take_scaled();
    return copy;
}

}  // namespace orvane
