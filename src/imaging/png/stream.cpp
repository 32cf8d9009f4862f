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
constexpr size_t CHUNK_HEAD = 8, CRC = 4, ZLIB_HEAD = 2, ADLER = 4, JOIN = 5;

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

void write_header(const Image& img, const Sink& sink) {
    uint8_t head[HEADER];
    std::memcpy(head, "\x89PNG\r\n\x1A\n", 8);
    uint8_t* ihdr = head + 8 + CHUNK_HEAD;
    put_u32(ihdr, uint32_t(img.width()));
    put_u32(ihdr + 4, uint32_t(img.height()));
    const uint8_t rgba8[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA; default compression and filtering, no interlace
    std::memcpy(ihdr + 8, rgba8, 5);
    sink(view(head, 8 + frame_chunk(head + 8, "IHDR", 13)));
}

// Whole filter bands per part, so that each band's filter applies unchanged.
// Smaller pictures are still cut in MIN_PARTS, so that both cores share
// their deeper, slower compression; the same cut on every machine keeps the
// output the same everywhere.
constexpr size_t MIN_PARTS = 2;

int part_rows(const Image& img) {
    const size_t band = (img.stride() + 1) * FILTER_BAND;
    const size_t all_bands = (size_t(img.height()) + FILTER_BAND - 1) / FILTER_BAND;
    const size_t by_size = std::max<size_t>(1, (PART_BYTES + band / 2) / band);
    const size_t bands = std::min(by_size, std::max<size_t>(1, (all_bands + MIN_PARTS - 1) / MIN_PARTS));
    return int(std::min<size_t>(bands * FILTER_BAND, size_t(img.height())));
}

int part_count(const Image& img, int rows) { return (img.height() + rows - 1) / rows; }

// Room for one part's IDAT chunk, besides the deflate data.
constexpr size_t CHUNK_EXTRA = CHUNK_HEAD + ZLIB_HEAD + ADLER + CRC;

// Room for the deflate data of a part of `rows` rows, compressed as any runs
// of whole bands, each joinable.
size_t part_room(const Image& img, int rows) {
    const size_t bands = size_t((rows + FILTER_BAND - 1) / FILTER_BAND);
    const size_t band_bytes = (img.stride() + 1) * FILTER_BAND;
    return bands * (libdeflate_deflate_compress_bound(nullptr, band_bytes) + JOIN);
}

// A worker's compressors, one per level in use, each made on first need.
class Compressors {
public:
    libdeflate_compressor* at(int level) {
        deflate::Compressor& c = by_level_.at(size_t(level));
        if (!c) c = deflate::new_compressor(level);
        if (!c) throw std::bad_alloc();
        return c.get();
    }

private:
    std::array<deflate::Compressor, 13> by_level_;  // libdeflate's levels 0 to 12
};

// One part in flight: its scanlines, kept until they are summed in order,
// and its IDAT chunk, with room for the chunk head before the data.
struct Slot {
    enum State { idle, working, done } state = idle;
    int part = -1;
    LargeBuffer<uint8_t> lines, chunk;
    size_t line_bytes = 0, data_size = 0;
    std::exception_ptr failure;
};

class Encoder {
public:
    Encoder(const Image& img, const Sink& sink)
        : img_(img), sink_(sink), coding_(band_coding(img)), rows_(part_rows(img)),
          parts_(part_count(img, rows_)) {}

    ~Encoder() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    void run() {
        const int workers = std::min(core_count(), parts_);
        // One slot more than workers: a worker that finishes early starts on
        // the next part while its finished one waits for an earlier one.
        slots_.resize(size_t(workers + 1));
        for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });

        uint32_t adler = 1;
        for (int k = 0; k < parts_; ++k) {
            Slot& s = wait_for(k);
            if (s.failure) std::rethrow_exception(s.failure);
            adler = libdeflate_adler32(adler, s.lines.get(), s.line_bytes);
            uint8_t* const data = s.chunk.get() + CHUNK_HEAD;
            if (k == parts_ - 1) put_u32(data + s.data_size, adler), s.data_size += ADLER;
            sink_(view(s.chunk.get(), frame_chunk(s.chunk.get(), "IDAT", s.data_size)));
            release(s);
        }
        uint8_t end[CHUNK_HEAD + CRC];
        sink_(view(end, frame_chunk(end, "IEND", 0)));
    }

private:
    void work() {
        Compressors compressors;
        for (;;) {
            Slot* s = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    if (stop_ || next_ == parts_) return true;
                    s = free_slot();
                    return s != nullptr;
                });
                if (stop_ || next_ == parts_) return;
                s->state = Slot::working;
                s->part = next_++;
            }
            try {
                compress(*s, compressors);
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

    Slot* free_slot() {
        for (Slot& s : slots_)
            if (s.state == Slot::idle) return &s;
        return nullptr;
    }

    Slot& wait_for(int part) {
        std::unique_lock lock(mutex_);
        Slot* found = nullptr;
        changed_.wait(lock, [&] {
            for (Slot& s : slots_)
                if (s.state == Slot::done && s.part == part) found = &s;
            return found != nullptr;
        });
        return *found;
    }

    void release(Slot& s) {
        {
            const std::lock_guard lock(mutex_);
            s.state = Slot::idle;
        }
        changed_.notify_all();
    }

    // Filters and deflates the slot's part, each run of bands of one level
    // as its own deflate stream. The zlib header goes before the first
    // part's data; every stream but the image's last is made joinable, so
    // that the IDAT data of all parts together is one zlib stream.
    void compress(Slot& s, Compressors& compressors) {
        const size_t line = img_.stride() + 1, most_lines = line * size_t(rows_);
        const size_t room = part_room(img_, rows_);
        if (!s.lines) {
            s.lines = large_buffer<uint8_t>(most_lines);
            s.chunk = large_buffer<uint8_t>(room + CHUNK_EXTRA);
        }
        const int y0 = s.part * rows_, y1 = std::min(img_.height(), y0 + rows_);
        for (int y = y0; y < y1; y += FILTER_BAND)
            filter_rows(img_, y, std::min(y1, y + FILTER_BAND), band(y).filter, s.lines.get() + line * size_t(y - y0));
        s.line_bytes = line * size_t(y1 - y0);

        uint8_t* const out = s.chunk.get() + CHUNK_HEAD;
        size_t size = 0;
        if (s.part == 0) out[0] = 0x78, out[1] = 0x01, size = ZLIB_HEAD;  // deflate, 32 KB window, no dictionary
        for (int y = y0, end; y < y1; y = end) {
            const int level = band(y).level;
            for (end = y; end < y1 && band(end).level == level;) end = std::min(y1, end + FILTER_BAND);
            size_t n = libdeflate_deflate_compress(compressors.at(level), s.lines.get() + line * size_t(y - y0),
                                                   line * size_t(end - y), out + size, ZLIB_HEAD + room - JOIN - size);
            if (!n) throw std::runtime_error("deflate output exceeded its bound");
            if (end != img_.height()) n = deflate::make_joinable(out + size, n);
            size += n;
        }
        s.data_size = size;
    }

    const BandCoding& band(int y) const { return coding_[size_t(y / FILTER_BAND)]; }

    const Image& img_;
    const Sink& sink_;
    const std::vector<BandCoding> coding_;
    const int rows_, parts_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

void write_png(const Image& img, const Sink& sink) {
    if (img.empty()) throw std::invalid_argument("cannot encode an empty image as PNG");
    write_header(img, sink);
    Encoder(img, sink).run();
}

size_t png_bound(const Image& img) {
    if (img.empty()) return 0;
    const int rows = part_rows(img), parts = part_count(img, rows);
    return HEADER + size_t(parts) * (part_room(img, rows) + CHUNK_EXTRA) + CHUNK_HEAD + CRC;
}

}  // namespace orvane::png
