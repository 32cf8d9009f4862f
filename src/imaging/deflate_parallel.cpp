#include "imaging/deflate_parallel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <libdeflate.h>

#include "imaging/pixel_memory.h"

namespace orvane::deflate {
namespace {

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

[[noreturn]] void malformed() { throw std::runtime_error("malformed deflate stream"); }

// Reads the stream least significant bit first, as deflate packs it. Past
// the end it reads zeros and counts them, so a caller checks overrun()
// instead of bounds at every step.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : p_(data), end_(data + size), size_bits_(size * 8) {}

    uint32_t peek(int n) {
        if (count_ < n) refill();
        return uint32_t(buf_ & ((uint64_t(1) << n) - 1));
    }
    void skip(int n) {
        buf_ >>= n;
        count_ -= n;
        used_ += size_t(n);
    }
    uint32_t take(int n) {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Stored blocks: to the next byte boundary, then `n` whole bytes.
    void align() { skip(int((8 - used_ % 8) % 8)); }
    void skip_bytes(size_t n) {
        for (; n > 0 && count_ >= 8; --n) skip(8);
        if (n == 0) return;
        // The word loads leave bits of the byte at p_ above count_; they
        // must not meet the bytes after the skip.
        buf_ = 0;
        if (n > size_t(end_ - p_)) {
            used_ = size_bits_ + 1;
            return;
        }
        p_ += n;
        used_ += n * 8;
    }
    size_t used() const { return used_; }
    bool overrun() const { return used_ > size_bits_; }

private:
    void refill() {
        if (end_ - p_ >= 8) {
            uint64_t word;
            std::memcpy(&word, p_, 8);
            buf_ |= word << count_;
            p_ += (63 - count_) / 8;
            count_ |= 56;
            return;
        }
        for (; count_ <= 56; count_ += 8) buf_ |= uint64_t(p_ < end_ ? *p_++ : 0) << count_;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    size_t size_bits_;
    uint64_t buf_ = 0;
    int count_ = 0;
    size_t used_ = 0;
};

// A canonical Huffman code as a lookup table indexed by the next `bits`
// bits of the stream; an entry is symbol | code length << 12, 0 for a bit
// pattern that no code starts with.
class Huffman {
public:
    void build(const uint8_t* lengths, int n) {
        int count[16] = {};
        for (int i = 0; i < n; ++i) ++count[lengths[i]];
        count[0] = 0;
        bits_ = 1;
        for (int len = 15; len > 0; --len)
            if (count[len]) {
                bits_ = len;
                break;
            }
        int next[16] = {}, code = 0, left = 1;
        for (int len = 1; len <= 15; ++len) {
            code = (code + count[len - 1]) << 1;
            next[len] = code;
            left = (left << 1) - count[len];
            if (left < 0) malformed();  // more codes than the lengths allow
        }
        std::fill_n(entry_, size_t(1) << bits_, uint16_t(0));
        for (int sym = 0; sym < n; ++sym) {
            const int len = lengths[sym];
            if (!len) continue;
            const int reversed = int(reverse(uint32_t(next[len]++), len));
            for (int x = reversed; x < (1 << bits_); x += 1 << len) entry_[x] = uint16_t(sym | len << 12);
        }
    }
    int decode(BitReader& in) const {
        const uint16_t e = entry_[in.peek(bits_)];
        if (!e) malformed();
        in.skip(e >> 12);
        return e & 0xFFF;
    }

private:
    static uint32_t reverse(uint32_t code, int len) {
        uint32_t r = 0;
        for (int i = 0; i < len; ++i) r |= ((code >> i) & 1) << (len - 1 - i);
        return r;
    }

    int bits_ = 1;
    uint16_t entry_[1 << 15];
};

constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Codes {
    Huffman literal, distance;
};

// Reads the code lengths of a dynamic block and builds its codes.
void read_dynamic_codes(BitReader& in, Codes& codes) {
    const int n_literal = int(in.take(5)) + 257, n_distance = int(in.take(5)) + 1, n_length = int(in.take(4)) + 4;
    static constexpr uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t length_lengths[19] = {};
    for (int i = 0; i < n_length; ++i) length_lengths[ORDER[i]] = uint8_t(in.take(3));
    Huffman& length_code = codes.distance;  // free until the distance code is built
    length_code.build(length_lengths, 19);

    uint8_t lengths[286 + 30] = {};
    const int total = n_literal + n_distance;
    for (int i = 0; i < total;) {
        const int sym = length_code.decode(in);
        int repeat = 1;
        uint8_t value = uint8_t(sym);
        if (sym == 16) {
            if (i == 0) malformed();
            value = lengths[i - 1], repeat = 3 + int(in.take(2));
        } else if (sym == 17) {
            value = 0, repeat = 3 + int(in.take(3));
        } else if (sym == 18) {
            value = 0, repeat = 11 + int(in.take(7));
        }
        if (i + repeat > total || in.overrun()) malformed();
        std::fill_n(lengths + i, repeat, value);
        i += repeat;
    }
    codes.literal.build(lengths, n_literal);
    codes.distance.build(lengths + n_literal, n_distance);
}

void fixed_codes(Codes& codes) {
    uint8_t lengths[288];
    std::fill_n(lengths, 144, uint8_t(8));
    std::fill_n(lengths + 144, 112, uint8_t(9));
    std::fill_n(lengths + 256, 24, uint8_t(7));
    std::fill_n(lengths + 280, 8, uint8_t(8));
    codes.literal.build(lengths, 288);
    std::fill_n(lengths, 30, uint8_t(5));
    codes.distance.build(lengths, 30);
}

// Reads the symbols of one compressed block up to its end-of-block code.
void skip_symbols(BitReader& in, const Codes& codes) {
    for (;;) {
        const int sym = codes.literal.decode(in);
        if (sym < 256) continue;
        if (sym == 256) return;
        if (sym > 285) malformed();
        in.take(LENGTH_EXTRA[sym - 257]);
        const int dist = codes.distance.decode(in);
        if (dist > 29) malformed();
        in.take(DISTANCE_EXTRA[dist]);
        if (in.overrun()) malformed();
    }
}

struct FinalBlock {
    size_t header_bit, end_bit;
};

FinalBlock find_final_block(const uint8_t* stream, size_t size) {
    BitReader in(stream, size);
    const std::unique_ptr<Codes> codes(new Codes);
    for (;;) {
        const size_t header = in.used();
        const bool final = in.take(1);
        switch (in.take(2)) {
            case 0: {
                in.align();
                const uint32_t len = in.take(16);
                if ((in.take(16) ^ 0xFFFF) != len) malformed();
                in.skip_bytes(len);
                break;
            }
            case 1:
                fixed_codes(*codes);
                skip_symbols(in, *codes);
                break;
            case 2:
                read_dynamic_codes(in, *codes);
                skip_symbols(in, *codes);
                break;
            default: malformed();
        }
        if (in.overrun()) malformed();
        if (final) return {header, in.used()};
    }
}

Compressor checked_compressor(int level) {
    Compressor c = new_compressor(level);
    if (!c) throw std::bad_alloc();
    return c;
}

// Below this a second thread does not pay for itself.
constexpr size_t MIN_PART = size_t(4) << 20;
constexpr size_t JOIN = 5;  // the most make_joinable() adds

int part_count(size_t size) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<size_t>(size / MIN_PART, 1, size_t(std::min(cores, 4))));
}

// Part k of n; every part but the last is also read once more by
// make_joinable(), so those get less input, about two fifths each for two
// parts.
size_t part_start(size_t size, int k, int n) {
    if (k == n) return size;
    const double share = 1.0 / (n + 0.5);
    return size_t(double(size) * share * k);
}

void put_adler(uint8_t* at, uint32_t adler) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(adler >> (24 - 8 * i));
}

}  // namespace

void CompressorFree::operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }

Compressor new_compressor(int level) { return Compressor(libdeflate_alloc_compressor(level)); }

size_t make_joinable(uint8_t* stream, size_t size) {
    const FinalBlock last = find_final_block(stream, size);
    stream[last.header_bit / 8] &= uint8_t(~(1u << (last.header_bit % 8)));
    size_t n = (last.end_bit + 7) / 8;
    const int used_in_last = int(last.end_bit % 8);
    if (used_in_last) stream[n - 1] &= uint8_t((1u << used_in_last) - 1);  // zero padding: the next header
    // The stored block's 3-bit header (not final, type 0) goes into the
    // padding when it fits, else into one more zero byte; its length fields
    // start at the next byte boundary.
    if (used_in_last == 0 || used_in_last > 5) stream[n++] = 0;
    const uint8_t empty[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(stream + n, empty, 4);
    return n + 4;
}

size_t zlib_bound(size_t size) {
    const int n = part_count(size);
    size_t bound = 2 + 4;
    for (int k = 0; k < n; ++k)
        bound += libdeflate_deflate_compress_bound(nullptr, part_start(size, k + 1, n) - part_start(size, k, n)) + JOIN;
    return bound;
}

size_t zlib_compress(const uint8_t* in, size_t size, uint8_t* out, int level) {
    const int n = part_count(size);
    if (n == 1) {
        const size_t written = libdeflate_zlib_compress(checked_compressor(level).get(), in, size, out, zlib_bound(size));
        if (!written) throw std::runtime_error("deflate output exceeded its bound");
        return written;
    }
    struct Part {
        size_t begin, end, capacity;
        LargeBuffer<uint8_t> own;  // all but the first, which is written in place
        uint8_t* data;
        size_t length = 0;
        std::exception_ptr failure;
    };
    std::vector<Part> parts(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        Part& p = parts[size_t(k)];
        p.begin = part_start(size, k, n), p.end = part_start(size, k + 1, n);
        p.capacity = libdeflate_deflate_compress_bound(nullptr, p.end - p.begin) + JOIN;
        if (k > 0) p.own = large_buffer<uint8_t>(p.capacity);
        p.data = k == 0 ? out + 2 : p.own.get();
    }
    auto work = [&](Part& p, bool last) {
        try {
            p.length = libdeflate_deflate_compress(checked_compressor(level).get(), in + p.begin, p.end - p.begin, p.data,
                                                   p.capacity - JOIN);
            if (!p.length) throw std::runtime_error("deflate output exceeded its bound");
            if (!last) p.length = make_joinable(p.data, p.length);
        } catch (...) {
            p.failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k + 1 < n; ++k) threads.emplace_back(work, std::ref(parts[size_t(k)]), false);
    work(parts.back(), true);
    for (std::thread& t : threads) t.join();
    for (const Part& p : parts)
        if (p.failure) std::rethrow_exception(p.failure);

    out[0] = 0x78, out[1] = 0x01;  // deflate, 32 KB window, no dictionary
    uint8_t* at = out + 2 + parts[0].length;
    for (size_t k = 1; k < parts.size(); ++k) {
        std::memcpy(at, parts[k].data, parts[k].length);
        at += parts[k].length;
    }
    put_adler(at, libdeflate_adler32(1, in, size));
    return size_t(at + 4 - out);
}

}  // namespace orvane::deflate
