#include "imaging/png/stream.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <libdeflate.h>

#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"
#include "imaging/png/deflate_parallel.h"
#include "imaging/png/filter.h"

namespace orvane::png {
namespace {

// Scanline bytes per part: large enough that restarting the deflate window
// costs nothing measurable, small enough to stay in memory a few at a time.
constexpr size_t PART_BYTES = size_t(6) << 20;
constexpr size_t MAX_CHUNK = 0x7FFFFFFF;
constexpr size_t CHUNK_HEAD = 8, CRC = 4, ZLIB_HEAD = 2, ADLER = 4;

void put_u32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
}

// Frames `size` data bytes that already lie at `at + 8` as a chunk; returns
// the chunk's length.
size_t frame_chunk(uint8_t* at, const char type[4], size_t size) {
    if (size > MAX_CHUNK) throw std::length_error("PNG chunk too large: " + std::to_string(size) + " bytes");
    put_u32(at, uint32_t(size));
    std::memcpy(at + 4, type, 4);
    put_u32(at + 8 + size, libdeflate_crc32(0, at + 4, size + 4));
    return CHUNK_HEAD + size + CRC;
}

std::string_view view(const uint8_t* at, size_t size) { return {reinterpret_cast<const char*>(at), size}; }

constexpr size_t HEADER = 8 + CHUNK_HEAD + 13 + CRC;  // signature and IHDR

void write_header(Size size, Channels channels, const Sink& sink) {
    uint8_t head[HEADER];
    std::memcpy(head, "\x89PNG\r\n\x1A\n", 8);
    uint8_t* ihdr = head + 8 + CHUNK_HEAD;
    put_u32(ihdr, uint32_t(size.width));
    put_u32(ihdr + 4, uint32_t(size.height));
    // 8 bits, RGBA or RGB; default compression and filtering, no interlace
    const uint8_t format[5] = {8, uint8_t(channels == Channels::rgba ? 6 : 2), 0, 0, 0};
    std::memcpy(ihdr + 8, format, 5);
    sink(view(head, 8 + frame_chunk(head + 8, "IHDR", 13)));
}

size_t pixel_bytes(Channels channels) { return channels == Channels::rgba ? 4 : 3; }
size_t stride_of(Size size, Channels channels) { return size_t(size.width) * pixel_bytes(channels); }

// Whole filter bands per part, so that each band's filter applies unchanged.
// Smaller pictures are still cut in MIN_PARTS, so that both cores share
// their deeper, slower compression; the same cut on every machine keeps the
// output the same everywhere.
constexpr size_t MIN_PARTS = 2;

int part_rows(Size size, Channels channels) {
    const size_t band = (stride_of(size, channels) + 1) * FILTER_BAND;
    const size_t all_bands = (size_t(size.height) + FILTER_BAND - 1) / FILTER_BAND;
    const size_t by_size = std::max<size_t>(1, (PART_BYTES + band / 2) / band);
    const size_t bands = std::min(by_size, std::max<size_t>(1, (all_bands + MIN_PARTS - 1) / MIN_PARTS));
    return int(std::min<size_t>(bands * FILTER_BAND, size_t(size.height)));
}

int part_count(Size size, int rows) { return (size.height + rows - 1) / rows; }

// Room for one part's IDAT chunk, besides the deflate data.
constexpr size_t CHUNK_EXTRA = CHUNK_HEAD + ZLIB_HEAD + ADLER + CRC;

// Room for the deflate data of a part of `rows` rows, compressed as any runs
// of whole bands, each joinable.
size_t part_room(Size size, Channels channels, int rows) {
    const size_t bands = size_t((rows + FILTER_BAND - 1) / FILTER_BAND);
    const size_t band_bytes = (stride_of(size, channels) + 1) * FILTER_BAND;
    return bands * deflate::bound(band_bytes);
}

// A worker's compressors, one per level in use, each made on first need.
class Compressors {
public:
    orvane_libdeflate_compressor* at(int level) {
        deflate::Compressor& c = by_level_.at(size_t(level));
        if (!c) c = deflate::new_compressor(level);
        if (!c) throw std::bad_alloc();
        return c.get();
    }

private:
    std::array<deflate::Compressor, 13> by_level_;  // libdeflate's levels 0 to 12
};

// One part on its way: its rows (in the image handed over whole, or copied
// here after the row above them), its scanlines, kept until they are summed
// in order, and its IDAT chunk, with room for the chunk head before the data.
struct Slot {
    enum State { idle, filling, queued, working, done } state = idle;
    int part = -1;
    Rows rows;
    LargeBuffer<uint8_t> copied, lines, chunk;
    size_t line_bytes = 0, data_size = 0;
    std::exception_ptr failure;
};

}  // namespace

// Rows come in on the caller's thread; workers on all cores filter and
// deflate whole parts; finished parts go to the sink in order, on the
// caller's thread, whenever it hands over rows or finishes.
class RowEncoder::Encoder {
public:
    Encoder(Size size, Channels channels, const Sink& sink)
        : size_(size), channels_(channels), stride_(stride_of(size, channels)), sink_(sink),
          rows_(part_rows(size, channels)), parts_(part_count(size, rows_)), last_row_(stride_) {
        const int workers = std::min(core_count(), parts_);
        // One slot more than workers: a worker that finishes early starts on
        // the next part while its finished one waits for an earlier one.
        slots_.resize(size_t(workers + 1));
        for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });
    }

    ~Encoder() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    void add(const uint8_t* rows, int count) {
        if (count > size_.height - next_row_) throw std::logic_error("more PNG rows than the image has");
        const size_t in_stride = size_t(size_.width) * 4;
        while (count > 0) {
            Slot& s = filling();
            const int part_end = std::min(size_.height, (s.part + 1) * rows_);
            const int n = std::min(count, part_end - next_row_);
            uint8_t* const into = s.copied.get() + stride_ * size_t(1 + next_row_ - s.part * rows_);
            copy_rows(rows, n, into);
            rows += in_stride * size_t(n), count -= n, next_row_ += n;
            if (next_row_ == part_end) {
                std::memcpy(last_row_.data(), into + stride_ * size_t(n - 1), stride_);
                queue(s, {s.copied.get() + stride_, stride_, s.part * rows_, part_end - s.part * rows_, pixel_bytes(channels_)});
            }
        }
        write_finished(false);
    }

    // Rows [0, rows) of an image that stays where it is: the parts they
    // complete are read where they lie.
    void add_from(const Image& img, int rows) {
        if (img.width() != size_.width || img.height() != size_.height || rows > size_.height)
            throw std::logic_error("PNG rows of another image");
        if (channels_ == Channels::rgb) {
            if (rows > next_row_) add(img.row(next_row_), rows - next_row_);
            return;
        }
        for (int k = next_row_ / rows_; k < parts_; ++k) {
            const int y0 = k * rows_, y1 = std::min(size_.height, y0 + rows_);
            if (y1 > rows) break;
            Slot& s = idle_slot();
            s.part = k;
            queue(s, {img.row(y0), stride_, y0, y1 - y0});
            next_row_ = y1;
        }
        write_finished(false);
    }

    void finish() {
        if (next_row_ != size_.height) throw std::logic_error("PNG rows missing");
        write_finished(true);
        uint8_t end[CHUNK_HEAD + CRC];
        sink_(view(end, frame_chunk(end, "IEND", 0)));
    }

private:
    // `count` packed RGBA rows as the file's rows.
    void copy_rows(const uint8_t* rgba, int count, uint8_t* out) const {
        if (channels_ == Channels::rgba) {
            std::memcpy(out, rgba, stride_ * size_t(count));
            return;
        }
        for (size_t i = 0, pixels = size_t(size_.width) * size_t(count); i < pixels; ++i, rgba += 4, out += 3)
            out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2];
    }

    // The slot the next rows go into, a new one started for a new part.
    Slot& filling() {
        if (filling_) return *filling_;
        Slot& s = idle_slot();
        s.part = next_row_ / rows_;
        if (!s.copied) s.copied = large_buffer<uint8_t>(stride_ * size_t(rows_ + 1));
        if (s.part > 0) std::memcpy(s.copied.get(), last_row_.data(), stride_);
        filling_ = &s;
        return s;
    }

    void queue(Slot& s, Rows rows) {
        s.rows = rows;
        filling_ = nullptr;
        {
            const std::lock_guard lock(mutex_);
            s.state = Slot::queued;
        }
        changed_.notify_all();
    }

    // A free slot, writing finished parts while none is.
    Slot& idle_slot() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                Slot* found = nullptr;
                changed_.wait(lock, [&] {
                    for (Slot& s : slots_)
                        if (s.state == Slot::idle || (s.state == Slot::done && s.part == written_)) found = &s;
                    return found != nullptr;
                });
                if (found->state == Slot::idle) {
                    found->state = Slot::filling;
                    return *found;
                }
            }
            write_finished(false);
        }
    }

    // Writes the parts that are finished, in order; with `all`, waits for
    // each one still in flight.
    void write_finished(bool all) {
        while (written_ < parts_) {
            Slot* found = nullptr;
            {
                std::unique_lock lock(mutex_);
                auto next_done = [&] {
                    for (Slot& s : slots_)
                        if (s.state == Slot::done && s.part == written_) found = &s;
                    return found != nullptr;
                };
                if (all) changed_.wait(lock, next_done);
                else if (!next_done()) return;
            }
            write(*found);
        }
    }

    void write(Slot& s) {
        if (s.failure) std::rethrow_exception(s.failure);
        adler_ = libdeflate_adler32(adler_, s.lines.get(), s.line_bytes);
        uint8_t* const data = s.chunk.get() + CHUNK_HEAD;
        if (s.part == parts_ - 1) put_u32(data + s.data_size, adler_), s.data_size += ADLER;
        sink_(view(s.chunk.get(), frame_chunk(s.chunk.get(), "IDAT", s.data_size)));
        ++written_;
        {
            const std::lock_guard lock(mutex_);
            s.state = Slot::idle;
        }
        changed_.notify_all();
    }

    void work() {
        Compressors compressors;
        std::unique_ptr<BandCoder> coder;
        for (;;) {
            Slot* s = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    for (Slot& q : slots_)
                        if (q.state == Slot::queued && (!s || q.part < s->part)) s = &q;
                    return stop_ || s != nullptr;
                });
                if (stop_) return;
                s->state = Slot::working;
            }
            try {
                if (!coder) coder = std::make_unique<BandCoder>(size_);
                compress(*s, *coder, compressors);
            } catch (...) {
                s->failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                s->state = Slot::done;
            }
            changed_.notify_all();
        }
    }

    // Filters and deflates the slot's part, each run of bands of one level
    // as its own deflate stream. The zlib header goes before the first
    // part's data; every stream but the image's last is made joinable, so
    // that the IDAT data of all parts together is one zlib stream.
    void compress(Slot& s, BandCoder& coder, Compressors& compressors) {
        const size_t line = stride_ + 1, most_lines = line * size_t(rows_);
        const size_t room = part_room(size_, channels_, rows_);
        if (!s.lines) {
            s.lines = large_buffer<uint8_t>(most_lines);
            s.chunk = large_buffer<uint8_t>(room + CHUNK_EXTRA);
        }
        const int y0 = s.rows.first, y1 = y0 + s.rows.count;
        std::vector<BandCoding> coding;
        for (int y = y0; y < y1; y += FILTER_BAND) {
            coding.push_back(coder.choose(s.rows, y / FILTER_BAND));
            filter_rows(s.rows, y, std::min(y1, y + FILTER_BAND), coding.back().filter, s.lines.get() + line * size_t(y - y0));
        }
        s.line_bytes = line * size_t(y1 - y0);
        const auto level = [&](int y) { return coding[size_t((y - y0) / FILTER_BAND)].level; };

        uint8_t* const out = s.chunk.get() + CHUNK_HEAD;
        size_t size = 0;
        if (s.part == 0) out[0] = 0x78, out[1] = 0x01, size = ZLIB_HEAD;  // deflate, 32 KB window, no dictionary
        for (int y = y0, end; y < y1; y = end) {
            for (end = y; end < y1 && level(end) == level(y);) end = std::min(y1, end + FILTER_BAND);
            const size_t n = deflate::compress(compressors.at(level(y)), s.lines.get() + line * size_t(y - y0),
                                               line * size_t(end - y), out + size, ZLIB_HEAD + room - size,
                                               end == size_.height ? deflate::Ending::whole : deflate::Ending::joinable);
            if (!n) throw std::runtime_error("deflate output exceeded its bound");
            size += n;
        }
        s.data_size = size;
    }

    const Size size_;
    const Channels channels_;
    const size_t stride_;
    const Sink sink_;
    const int rows_, parts_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::vector<std::thread> workers_;
    // The caller's side
    Slot* filling_ = nullptr;
    std::vector<uint8_t> last_row_;
    int next_row_ = 0, written_ = 0;
    uint32_t adler_ = 1;
};

RowEncoder::RowEncoder(Size size, const Sink& sink, Channels channels) {
    if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("cannot encode an empty image as PNG");
    write_header(size, channels, sink);
    encoder_ = std::make_unique<Encoder>(size, channels, sink);
}

RowEncoder::~RowEncoder() = default;

void RowEncoder::add(const uint8_t* rows, int count) { encoder_->add(rows, count); }

void RowEncoder::add_from(const Image& img, int rows) { encoder_->add_from(img, rows); }

void RowEncoder::finish() { encoder_->finish(); }

void write_png(const Image& img, const Sink& sink, Channels channels) {
    RowEncoder encoder({img.width(), img.height()}, sink, channels);
    encoder.add_from(img, img.height());
    encoder.finish();
}

size_t png_bound(const Image& img, Channels channels) {
    if (img.empty()) return 0;
    const Size size{img.width(), img.height()};
    const int rows = part_rows(size, channels), parts = part_count(size, rows);
    return HEADER + size_t(parts) * (part_room(size, channels, rows) + CHUNK_EXTRA) + CHUNK_HEAD + CRC;
}

}  // namespace orvane::png
