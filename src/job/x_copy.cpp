#include "job/x_copy.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>
#include <map>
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
constexpr int FIRST_QUALITY = 95, LAST_QUALITY = 5;
// The quality made while the result is: where a detailed photograph lands,
// and where most other pictures fit; the others are judged by sampled bands
// at the end.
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
    // The scaled picture given, to change in place; none when not scaled.
    Image* own() { return whole_.empty() ? nullptr : &whole_; }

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
// A quality judged this close over the limit may still fit: it is made.
constexpr double SAMPLED_ERROR = 1.03;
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

ByteBlocks jpeg_of(const Picture& pic, Rgb background, int quality) {
    JpegEncoder encoder(pic.size(), background, quality, HuffmanTables::standard);
    pic.rows(0, pic.size().height, [&](const Image& src, int first, int count) { encoder.add(src, first, count); });
    return encoder.finish();
}

// The colours a PNG copy would have, and whether the picture is opaque,
// from its rows as they come.
class PngLook {
public:
    PngLook(XCopyBackground background, int width)
        : background_(background), colours_(x::RULES.palette_colours), line_(size_t(width) * 4) {}

    void add(const Image& src, int first, int count) {
        for (int y = first; y < first + count; ++y) {
            const uint8_t* row = src.row(y);
            if (!opaque_row(row, src.width())) {
                opaque_ = false;
                if (!background_.png_transparent) {
                    flatten_row(row, src.width(), background_.colour, line_.data());
                    row = line_.data();
                }
            }
            colours_.add(row, src.width(), 1);
        }
    }
    bool few_colours() const { return colours_.palette().has_value(); }
    bool opaque() const { return opaque_; }

private:
    XCopyBackground background_;
    png::ColourGather colours_;
    std::vector<uint8_t> line_;
    bool opaque_ = true;
};

// The draft, from the result's rows read once in order as they become
// final: made(n, scaled) follows each band of a scaled picture, its rows
// [0, n) being made.
XCopyDraft draft_of(const Picture& pic, XCopyBackground background, const std::function<void(int)>& ready = {},
                    const std::function<void(int, Image&)>& made = {}) {
    PngLook look(background, pic.size().width);
    JpegEncoder encoder(pic.size(), background.colour, DRAFT_QUALITY, HuffmanTables::standard);
    Image scaled = pic.scaled() ? Image(pic.size().width, pic.size().height) : Image();
    pic.rows(0, pic.size().height, [&](const Image& src, int first, int count) {
        encoder.add(src, first, count);
        look.add(src, first, count);
        if (made && !scaled.empty()) made(first + count, scaled);
    }, ready, scaled.empty() ? nullptr : &scaled);
    return {encoder.finish(), look.few_colours(), look.opaque(), std::move(scaled)};
}

struct Jpeg {
    ByteBlocks bytes;
    int quality = 0;
};

// The picture's JPEGs, with the standard Huffman tables, as the search for
// the highest quality within X's byte limit asks for them. Fitted tables
// would keep about 5 % of the bytes, one step of quality near 90 and up to
// three lower down (gnome-backgrounds' pixels-l: 80 against 77), for five
// times an encoding's time (Pillow on the 4096 x 4096 pixels-d: 0.84
// against 0.12 s) and the picture's coefficients in memory (6 bytes a
// pixel).
class JpegSearch {
public:
    JpegSearch(const Picture& pic, Rgb background, ByteBlocks draft)
        : pic_(pic), background_(background), sampled_(pic.size().height >= SAMPLED_FROM_ROWS) {
        keep(DRAFT_QUALITY, std::move(draft));
    }

    // The bytes at `quality`: exact once made; otherwise, for a sampled
    // picture, the bands' bytes at it over theirs at the quality made
    // nearest to it, times that one's bytes.
    double bytes(int quality) {
        if (const auto it = made_.find(quality); it != made_.end()) return it->second;
        if (!sampled_) return make(quality);
        auto near = made_.lower_bound(quality);
        if (near == made_.end() || (near != made_.begin() && quality - std::prev(near)->first < near->first - quality)) --near;
        return near->second * band_bytes(quality) / band_bytes(near->first);
    }
    bool fits(int quality) { return bytes(quality) <= LIMIT; }
    // Makes the JPEG at `quality` (once); its bytes.
    double make(int quality) {
        if (const auto it = made_.find(quality); it != made_.end()) return it->second;
        return keep(quality, jpeg_of(pic_, background_, quality));
    }
    // The JPEG of the highest quality made within the limit, or the last
    // quality's when none is.
    Jpeg take() { return std::move(chosen_); }

private:
    static constexpr double LIMIT = double(x::RULES.max_bytes);

    double keep(int quality, ByteBlocks jpeg) {
        const double size = double(jpeg.size());
        made_[quality] = size;
        if ((size <= LIMIT && quality > chosen_.quality) || (quality == LAST_QUALITY && chosen_.quality == 0))
            chosen_ = {std::move(jpeg), quality};
        return size;
    }
    double band_bytes(int quality) {
        double& bytes = bands_[quality];
        if (bytes == 0) bytes = sampled_bytes(pic_, background_, quality);
        return bytes;
    }

    const Picture& pic_;
    const Rgb background_;
    const bool sampled_;
    std::map<int, double> made_, bands_;
    Jpeg chosen_;
};

// The highest of the qualities 95, 94, ... 5 whose JPEG stays within X's
// byte limit (the lowest when none does). 95 is judged first (most
// pictures fit there), then the draft's, then halves of what is left, each
// judged on the sampled bands; the quality found is made, then the one
// below while it does not fit, or the one above while it is judged within
// the bands' error of the limit and fits. Most pictures cost no encoding
// beyond the draft's, or one or two.
Jpeg highest_fitting_jpeg(const Picture& pic, Rgb background, ByteBlocks draft_jpeg) {
    JpegSearch search(pic, background, std::move(draft_jpeg));
    int fits = LAST_QUALITY - 1, over = FIRST_QUALITY + 1;  // judged to fit, and not to
    for (int quality : {FIRST_QUALITY, DRAFT_QUALITY})
        if (fits < quality && quality < over) (search.fits(quality) ? fits : over) = quality;
    while (over - fits > 1) {
        const int quality = (fits + over) / 2;
        (search.fits(quality) ? fits : over) = quality;
    }
    int quality = std::max(fits, LAST_QUALITY);
    while (search.make(quality) > double(x::RULES.max_bytes) && quality > LAST_QUALITY) --quality;
    while (quality < FIRST_QUALITY && search.bytes(quality + 1) <= SAMPLED_ERROR * double(x::RULES.max_bytes) &&
           search.make(quality + 1) <= double(x::RULES.max_bytes))
        ++quality;
    return search.take();
}

struct Encoded {
    ByteBlocks bytes;
    XCopyKind kind = XCopyKind::png;
    int quality = 0;
};

Encoded png_bytes(const std::string& png) {
    Encoded e;
    e.bytes.append(png);
    return e;
}

bool kept_by_x(Size size, uint64_t bytes, bool few_colours) {
    return x::png_verdict(size, bytes, [few_colours] { return few_colours; }).fate == x::Fate::Kept;
}

// The pixels of a PNG copy: the picture's own, or laid on the background's
// colour (the scaled picture in place, the result in a copy of its own,
// made only once asked for).
class PngPixels {
public:
    PngPixels(Picture& pic, XCopyBackground background, bool opaque)
        : pic_(pic), background_(background.colour), laid_(!background.png_transparent && !opaque),
          channels_(opaque || laid_ ? png::Channels::rgb : png::Channels::rgba) {
        if (Image* own = laid_ ? pic.own() : nullptr) lay(*own);
    }
    // Whether the copy would be the result's own PNG, byte for byte.
    bool result_itself() const { return !pic_.scaled() && channels_ == png::Channels::rgba; }
    const Image& image() {
        if (!laid_ || pic_.scaled()) return pic_.whole();
        if (laid_copy_.empty()) lay(laid_copy_ = pic_.whole().clone());
        return laid_copy_;
    }
    std::string png() { return encode_png(image(), channels_); }
    // The pixels to hand on with a PNG copy: none where they are the result's.
    Image take() { return pic_.own() ? std::move(*pic_.own()) : std::move(laid_copy_); }

private:
    void lay(Image& img) const {
        for (int y = 0; y < img.height(); ++y)
            if (!opaque_row(img.row(y), img.width())) flatten_row(img.row(y), img.width(), background_, img.row(y));
    }

    Picture& pic_;
    const Rgb background_;
    const bool laid_;
    const png::Channels channels_;
    Image laid_copy_;
};

// The JPEG is chosen before the full result's PNG size is known, which it
// then waits for: a photograph's copy is ready about when its PNG is. Where
// the copy may be the result's own PNG, its size is asked for first.
Encoded encode_for_x(Picture& pic, PngPixels& png, double shrink, const std::function<uint64_t()>& saved_bytes,
                     Rgb background, XCopyDraft draft) {
    if (draft.few_colours)
        if (std::optional<std::string> indexed = png::encode_indexed_png(png.image());
            indexed && kept_by_x(pic.size(), indexed->size(), true))
            return png_bytes(*indexed);
    if (png.result_itself() && kept_by_x(pic.size(), saved_bytes(), draft.few_colours))
        return {{}, XCopyKind::result, 0};
    Jpeg jpeg = highest_fitting_jpeg(pic, background, std::move(draft.jpeg));
    const uint64_t pixels = uint64_t(pic.size().width) * uint64_t(pic.size().height);
    if (!png.result_itself() && double(saved_bytes()) * shrink <= std::min(x::RULES.max_bytes, pixels) * PNG_TRY_MARGIN) {
        std::string bytes = png.png();
        if (kept_by_x(pic.size(), bytes.size(), false)) return png_bytes(bytes);
    }
    return {std::move(jpeg.bytes), XCopyKind::jpeg, jpeg.quality};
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
    XCopyBackground background;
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

XCopyStart::XCopyStart(XCopyBackground background, ResultRows rows) : thread_(std::make_unique<Thread>()) {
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
                  const fs::path& dropped, XCopyBackground background, XCopyStart* start) {
    XCopyDraft draft = start ? start->finish() : draft_of(Picture(result), background);
    Picture pic(result, std::move(draft.scaled));
    PngPixels png(pic, background, draft.opaque);
    const double shrink = double(pic.size().width) * pic.size().height / (double(result.width()) * result.height());
    Encoded encoded = encode_for_x(pic, png, shrink, saved_bytes, background.colour, std::move(draft));
    XCopy copy;
    copy.kind = encoded.kind;
    copy.quality = encoded.quality;
    if (encoded.kind == XCopyKind::result) {
        copy.bytes = saved_bytes();
        return copy;
    }
    copy.bytes = encoded.bytes.size();
    copy.path = save_unique_bytes(encoded.bytes, dir, dropped, encoded.kind == XCopyKind::png ? ".png" : ".jpg");
    if (encoded.kind == XCopyKind::png) copy.pixels = png.take();
    return copy;
}

}  // namespace orvane
