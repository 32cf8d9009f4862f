#include "imaging/png/deflate_parallel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>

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

    // Leaves at least 32 bits buffered, so a code and its extra bits may be
    // skipped after one look.
    uint32_t peek(int n) {
        if (count_ < 32) refill();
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

// A canonical Huffman code as a lookup table indexed by the next bits of the
// stream. What an entry holds is up to the caller; 0 marks a bit pattern that
// no code starts with or a symbol the format does not allow. The table is
// kept small enough for the first-level cache; the rare codes longer than it
// are decoded bit by bit.
class Huffman {
public:
    // entry(symbol, code length) gives each code's entry.
    template <class Entry>
    void build(const uint8_t* lengths, int n, Entry entry) {
        std::fill_n(count_, 16, 0);
        for (int i = 0; i < n; ++i) ++count_[lengths[i]];
        count_[0] = 0;
        int longest = 1;
        for (int len = 15; len > 0; --len)
            if (count_[len]) {
                longest = len;
                break;
            }
        bits_ = std::min(longest, TABLE_BITS);
        int next[16] = {}, code = 0, left = 1, offset[16] = {};
        for (int len = 1; len <= 15; ++len) {
            code = (code + count_[len - 1]) << 1;
            next[len] = code;
            offset[len] = offset[len - 1] + count_[len - 1];
            left = (left << 1) - count_[len];
            if (left < 0) malformed();  // more codes than the lengths allow
        }
        std::fill_n(table_, size_t(1) << bits_, uint16_t(0));
        for (int sym = 0; sym < n; ++sym) {
            const int len = lengths[sym];
            if (!len) continue;
            const uint16_t e = entry(sym, len);
            by_code_[offset[len]++] = e;
            const int c = next[len]++;
            if (len > bits_) {
                table_[reverse(uint32_t(c >> (len - bits_)), bits_)] = LONGER;
                continue;
            }
            for (uint32_t x = reverse(uint32_t(c), len); x < (1u << bits_); x += 1u << len) table_[x] = e;
        }
    }
    // Lets one look pass a run of codes: each entry for which chains(entry)
    // holds grows to the run of such codes that fits the table's bits, its
    // low byte counting the bits of them all.
    template <class Chains>
    void chain(Chains chains) {
        for (uint32_t x = 1u << bits_; x-- > 0;) {  // downwards: lower entries are still single
            const uint16_t e = table_[x];
            if (e == LONGER || !chains(e)) continue;
            int used = e & 0xFF;
            for (;;) {
                const uint16_t next = table_[x >> used];  // valid while the code fits the bits left
                if (next == LONGER || !chains(next) || used + (next & 0xFF) > bits_) break;
                used += next & 0xFF;
            }
            table_[x] = uint16_t((e & ~0xFF) | used);
        }
    }
    // The entry of the code at the reader's position, whose bits the caller
    // then skips.
    uint16_t look(BitReader& in) const {
        const uint16_t e = table_[in.peek(bits_)];
        if (e == LONGER) return look_long(in.peek(15));
        if (!e) malformed();
        return e;
    }

private:
    static constexpr int TABLE_BITS = 12;
    static constexpr uint16_t LONGER = 0xFFFF;  // no entry holds it

    static uint32_t reverse(uint32_t code, int len) {
        uint32_t r = 0;
        for (int i = 0; i < len; ++i) r |= ((code >> i) & 1) << (len - 1 - i);
        return r;
    }

    // Canonical decoding one bit at a time: the codes of each length are
    // consecutive numbers following those of the shorter lengths.
    uint16_t look_long(uint32_t bits) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len, bits >>= 1) {
            code |= int(bits & 1);
            if (code - first < count_[len]) {
                const uint16_t e = by_code_[index + code - first];
                if (!e) malformed();
                return e;
            }
            index += count_[len];
            first = (first + count_[len]) << 1;
            code <<= 1;
        }
        malformed();
    }

    int bits_ = 1;
    int count_[16];
    uint16_t table_[1 << TABLE_BITS];
    uint16_t by_code_[288];  // entries in the order of their codes
};

constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Skipping a block needs no symbol values: a literal/length entry holds the
// bits of the code with its extra bits and the kind of symbol, a distance
// entry the bits of the code with its extra bits.
enum Kind : uint16_t { LITERAL = 1 << 8, LENGTH = 2 << 8, END = 3 << 8 };
constexpr uint16_t BITS = 0xFF;

uint16_t literal_entry(int sym, int len) {
    if (sym < 256) return uint16_t(LITERAL | len);
    if (sym == 256) return uint16_t(END | len);
    if (sym > 285) return 0;
    return uint16_t(LENGTH | (len + LENGTH_EXTRA[sym - 257]));
}

uint16_t distance_entry(int sym, int len) { return sym > 29 ? 0 : uint16_t(LITERAL | (len + DISTANCE_EXTRA[sym])); }

struct Codes {
    Huffman literal, distance;
};

void build_codes(Codes& codes, const uint8_t* lengths, int n_literal, int n_distance) {
    codes.literal.build(lengths, n_literal, literal_entry);
    codes.literal.chain([](uint16_t e) { return (e & ~BITS) == LITERAL; });
    codes.distance.build(lengths + n_literal, n_distance, distance_entry);
}

// Reads the code lengths of a dynamic block and builds its codes.
void read_dynamic_codes(BitReader& in, Codes& codes) {
    const int n_literal = int(in.take(5)) + 257, n_distance = int(in.take(5)) + 1, n_length = int(in.take(4)) + 4;
    static constexpr uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t length_lengths[19] = {};
    for (int i = 0; i < n_length; ++i) length_lengths[ORDER[i]] = uint8_t(in.take(3));
    Huffman& length_code = codes.distance;  // free until the distance code is built
    length_code.build(length_lengths, 19, [](int sym, int len) { return uint16_t(sym | len << 8); });

    uint8_t lengths[286 + 30] = {};
    const int total = n_literal + n_distance;
    for (int i = 0; i < total;) {
        const uint16_t e = length_code.look(in);
        in.skip(e >> 8);
        const int sym = e & BITS;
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
    build_codes(codes, lengths, n_literal, n_distance);
}

void fixed_codes(Codes& codes) {
    uint8_t lengths[288 + 30];
    std::fill_n(lengths, 144, uint8_t(8));
    std::fill_n(lengths + 144, 112, uint8_t(9));
    std::fill_n(lengths + 256, 24, uint8_t(7));
    std::fill_n(lengths + 280, 8, uint8_t(8));
    std::fill_n(lengths + 288, 30, uint8_t(5));
    build_codes(codes, lengths, 288, 30);
}

// Reads the symbols of one compressed block up to its end-of-block code.
void skip_symbols(BitReader& stream, const Codes& codes) {
    BitReader in = stream;  // a local copy stays in registers
    for (;;) {
        const uint16_t e = codes.literal.look(in);
        in.skip(e & BITS);
        if (in.overrun()) malformed();
        if ((e & ~BITS) == LITERAL) continue;
        if ((e & ~BITS) == END) break;
        in.skip(codes.distance.look(in) & BITS);
    }
    stream = in;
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

}  // namespace orvane::deflate
