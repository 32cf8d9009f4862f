#include "imaging/jpeg/ac_scans.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orvane::jpeg {
namespace {

constexpr uint8_t SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, SOF2 = 0xC2, DHT = 0xC4, DRI = 0xDD;

// Where each coefficient of the zigzag order sits in a block.
constexpr uint8_t NATURAL[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Bit k set for zigzag position k, from the byte of a mask in natural
// order that holds its place in the block.
constexpr auto TO_ZIGZAG = [] {
    std::array<std::array<uint64_t, 256>, 8> table{};
    for (int k = 0; k < 64; ++k)
        for (int bits = 0; bits < 256; ++bits)
            if (bits >> (NATURAL[k] % 8) & 1) table[NATURAL[k] / 8][size_t(bits)] |= uint64_t(1) << k;
    return table;
}();

// A magnitude category's bits as the signed value they stand for.
int extend(uint32_t bits, int size) { return bits < (1u << (size - 1)) ? int(bits) - (1 << size) + 1 : int(bits); }

// The entropy-coded data of a scan, most significant bit first, stuffed
// zero bytes taken out. At a marker it feeds zeros and counts them, so that
// a scan that reads into them shows as damaged.
class Bits {
public:
    Bits(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

    // At least 32 bits buffered: a code and its value.
    void need() {
        if (count_ < 32) fill();
    }
    uint32_t peek(int n) const { return uint32_t(buf_ >> (64 - n)); }
    void skip(int n) {
        buf_ <<= n;
        count_ -= n;
    }
    uint32_t take(int n) {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Past the data: no zero fed at a marker was read, and the bits left
    // are at most the last byte's padding.
    bool finished() const { return zeros_ <= count_ && count_ - zeros_ < 8; }
    // The marker at the reading position once finished(), 0 for none.
    uint8_t marker() const { return finished() && end_ - p_ >= 2 && p_[0] == 0xFF ? p_[1] : 0; }
    const uint8_t* at() const { return p_; }
    // After a restart marker: the data goes on past it.
    void restart() {
        p_ += 2;
        buf_ = 0;
        count_ = zeros_ = 0;
    }

private:
    void fill() {
        while (count_ <= 56) {
            uint8_t b = 0;
            if (p_ < end_ && (*p_ != 0xFF || (end_ - p_ >= 2 && p_[1] == 0))) {
                b = *p_;
                p_ += b == 0xFF ? 2 : 1;
            } else {
                zeros_ += 8;
            }
            buf_ |= uint64_t(b) << (56 - count_);
            count_ += 8;
        }
    }

    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t buf_ = 0;
    int count_ = 0;
    int zeros_ = 0;  // of the bits buffered, those fed at a marker
};

// An AC Huffman table. The next FAST bits give a code's symbol and length,
// and where the coefficient's value fits in them too, its run, value and
// all the bits it takes; longer codes are decoded by their lengths.
class AcTable {
public:
    static constexpr int FAST = 9;

    // From a DHT's 16 counts and its symbols; false for a table libjpeg refuses.
    bool build(const uint8_t* counts, const uint8_t* symbols) {
        int n = 0;
        for (int len = 0; len < 16; ++len) n += counts[len];
        if (n > 256) return false;
        std::copy_n(symbols, n, symbols_.begin());
        fast_length_.fill(0);
        fast_coefficient_.fill(0);
        int code = 0, k = 0;
        for (int len = 1; len <= 16; ++len) {
            first_code_[len] = code;
            first_index_[len] = k;
            for (int i = 0; i < counts[len - 1]; ++i, ++code, ++k)
                if (len <= FAST) fill_fast(code, len, symbols_[size_t(k)]);
            end_code_[len] = code;
            if (code >= (1 << len) && counts[len - 1]) return false;  // more codes than the length holds
            code <<= 1;
        }
        return true;
    }
    // A run, value and bits for a coefficient whose code and value fit the
    // fast bits: (value << 8) | (run << 4) | bits; 0 otherwise.
    int fast_coefficient(uint32_t next) const { return fast_coefficient_[next]; }
    // The symbol of the next code, or -1 for bits that are no code.
    int decode(Bits& in) const {
        const uint32_t next = in.peek(FAST);
        if (const int len = fast_length_[next]) {
            in.skip(len);
            return fast_symbol_[next];
        }
        for (int len = FAST + 1; len <= 16; ++len) {
            const int code = int(in.peek(len));
            if (code < end_code_[len]) {
                in.skip(len);
                return symbols_[size_t(first_index_[len] + code - first_code_[len])];
            }
        }
        return -1;
    }

private:
    void fill_fast(int code, int len, uint8_t symbol) {
        const int shift = FAST - len;
        for (int tail = 0; tail < (1 << shift); ++tail) {
            const int at = (code << shift) | tail;
            fast_length_[size_t(at)] = uint8_t(len);
            fast_symbol_[size_t(at)] = symbol;
            const int run = symbol >> 4, size = symbol & 15;
            if (size == 0 || size > 7 || len + size > FAST) continue;
            const int value = extend(uint32_t(tail >> (shift - size)) & ((1u << size) - 1), size);
            fast_coefficient_[size_t(at)] = int16_t(value * 256 + run * 16 + len + size);
        }
    }

    std::array<uint8_t, 256> symbols_{};
    std::array<uint8_t, 1 << FAST> fast_length_{}, fast_symbol_{};
    std::array<int16_t, 1 << FAST> fast_coefficient_{};
    int first_code_[17] = {}, first_index_[17] = {}, end_code_[17] = {};
};

struct Component {
    int index = 0, id = 0, h = 1, v = 1;
    JDIMENSION blocks_wide = 0, blocks_high = 0;
    JBLOCKROW* rows = nullptr;
};

class Decoder {
public:
    Decoder(SharedCoefficients& into, ScansPassed* progress) : into_(into), progress_(progress) {}

    bool decode(const Pieces& stream) {
        for (const std::span<const uint8_t> piece : stream) {
            const uint8_t* p = piece.data();
            const uint8_t* const end = p + piece.size();
            while (p < end) {
                while (end - p >= 2 && p[0] == 0xFF && p[1] == 0xFF) ++p;  // fill bytes
                if (end - p < 2 || p[0] != 0xFF) return false;
                const uint8_t marker = p[1];
                p += 2;
                if (marker == SOI) continue;
                if (marker == EOI) return frame_read_;
                if (end - p < 2) return false;
                const size_t length = size_t(p[0]) << 8 | p[1];
                if (length < 2 || size_t(end - p) < length) return false;
                const std::span<const uint8_t> body(p + 2, length - 2);
                p += length;
                if (marker == SOS) {
                    p = scan(body, p, end);
                    if (!p) return false;
                } else if (!segment(marker, body)) {
                    return false;
                }
            }
        }
        return false;  // no EOI
    }

private:
    bool segment(uint8_t marker, std::span<const uint8_t> b) {
        if (marker == SOF2) return frame(b);
        if (marker == DRI) {
            if (b.size() != 2) return false;
            restart_interval_ = b[0] << 8 | b[1];
        } else if (marker == DHT) {
            while (!b.empty()) {
                if (b.size() < 17) return false;
                int n = 0;
                for (size_t len = 1; len <= 16; ++len) n += b[len];
                if (b.size() < size_t(17 + n)) return false;
                const int kind = b[0] >> 4, id = b[0] & 15;
                if (kind > 1 || id > 3) return false;
                if (kind == 1) {
                    if (!ac_[size_t(id)].build(b.data() + 1, b.data() + 17)) return false;
                    ac_known_[size_t(id)] = true;
                }
                b = b.subspan(size_t(17 + n));
            }
        }
        return true;  // tables of other kinds, APPn, COM: nothing here
    }

    bool frame(std::span<const uint8_t> b) {
        if (frame_read_ || b.size() < 6 || b[0] != 8) return false;
        const int height = b[1] << 8 | b[2], width = b[3] << 8 | b[4], count = b[5];
        if (count < 1 || count > MAX_COMPONENTS || b.size() != 6 + 3 * size_t(count)) return false;
        components_.resize(size_t(count));
        int h_max = 1, v_max = 1;
        for (int c = 0; c < count; ++c) {
            Component& comp = components_[size_t(c)];
            comp.index = c;
            comp.id = b[6 + 3 * c];
            comp.h = b[7 + 3 * c] >> 4, comp.v = b[7 + 3 * c] & 15;
            if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4) return false;
            h_max = std::max(h_max, comp.h), v_max = std::max(v_max, comp.v);
        }
        // The block counts and the padded array sizes libjpeg works with.
        const auto round_up_div = [](long a, long b) { return JDIMENSION((a + b - 1) / b); };
        for (size_t c = 0; c < components_.size(); ++c) {
            Component& comp = components_[c];
            comp.blocks_wide = round_up_div(long(width) * comp.h, long(h_max) * DCTSIZE);
            comp.blocks_high = round_up_div(long(height) * comp.v, long(v_max) * DCTSIZE);
            const JDIMENSION row_blocks = round_up_div(comp.blocks_wide, comp.h) * JDIMENSION(comp.h);
            const JDIMENSION rows = round_up_div(comp.blocks_high, comp.v) * JDIMENSION(comp.v);
            comp.rows = into_.block_rows(int(c), row_blocks, rows);
            if (!comp.rows) return false;
        }
        frame_read_ = true;
        return true;
    }

    // Decodes a scan whose header is `b` and whose data starts at `p`;
    // returns where its data ends, null where the scan is not an AC scan of
    // one component or its data is damaged.
    const uint8_t* scan(std::span<const uint8_t> b, const uint8_t* p, const uint8_t* end) {
        if (!frame_read_ || b.size() != 6 || b[0] != 1) return nullptr;
        const auto comp = std::find_if(components_.begin(), components_.end(), [&](const Component& c) { return c.id == b[1]; });
        const int table = b[2] & 15, ss = b[3], se = b[4], ah = b[5] >> 4, al = b[5] & 15;
        if (comp == components_.end() || table > 3 || !ac_known_[size_t(table)] || ss < 1 || se > 63 || se < ss ||
            al > 13 || (ah != 0 && ah != al + 1))
            return nullptr;
        Bits in(p, end);
        const uint64_t positions = (~uint64_t(0) >> (63 - se)) & (~uint64_t(0) << ss);
        if (!blocks(*comp, {ac_[size_t(table)], ss, se, al, ah != 0, positions}, in)) return nullptr;
        // The next piece of the stream may hold the marker after the data.
        if (in.finished() && in.at() == end) return end;
        const uint8_t marker = in.marker();
        return marker != 0 && !(marker >= 0xD0 && marker <= 0xD7) ? in.at() : nullptr;
    }

    struct Band {
        const AcTable& table;
        int ss, se, al;
        bool refining;
        uint64_t positions;  // bits ss to se, for the zigzag positions of the band
    };

    bool blocks(const Component& comp, const Band& band, Bits& in) const {
        unsigned eob_run = 0;  // blocks after this one that the last end-of-band covers
        int restarts = 0;
        long left = restart_interval_;
        for (JDIMENSION y = 0; y < comp.blocks_high; ++y) {
            if (band.refining && progress_ && !progress_->wait(comp.index, band.ss, band.se, band.al + 1, y + 1)) return false;
            for (JDIMENSION x = 0; x < comp.blocks_wide; ++x) {
                if (restart_interval_ && left-- == 0) {
                    if (in.marker() != 0xD0 + (restarts++ & 7)) return false;
                    in.restart();
                    eob_run = 0;
                    left = restart_interval_ - 1;
                }
                JCOEF* const coefficients = comp.rows[y][x];
                if (band.refining) {
                    if (!refine(coefficients, band, in, eob_run)) return false;
                } else if (eob_run) {
                    --eob_run;
                } else if (!first(coefficients, band, in, eob_run)) {
                    return false;
                }
            }
            if (progress_) progress_->passed(comp.index, band.ss, band.se, band.al, y + 1);
        }
        return true;
    }

    // One block's coefficients ss to se, or the start of a run of blocks
    // without any.
    static bool first(JCOEF* coefficients, const Band& band, Bits& in, unsigned& eob_run) {
        const AcTable& t = band.table;
        for (int k = band.ss; k <= band.se;) {
            in.need();
            if (const int c = t.fast_coefficient(in.peek(AcTable::FAST))) {
                k += (c >> 4) & 15;
                if (k > band.se) return false;
                in.skip(c & 15);
                coefficients[NATURAL[k++]] = JCOEF((c >> 8) * (1 << band.al));
                continue;
            }
            const int symbol = t.decode(in);
            if (symbol < 0) return false;
            const int run = symbol >> 4, size = symbol & 15;
            if (size) {
                k += run;
                if (k > band.se) return false;
                coefficients[NATURAL[k++]] = JCOEF(extend(in.take(size), size) * (1 << band.al));
            } else if (run == 15) {
                k += 16;
            } else {
                eob_run = (1u << run) - 1 + (run ? in.take(run) : 0);
                break;
            }
        }
        return true;
    }

    // Which of coefficients ss to se are nonzero, bit k for zigzag position
    // k: without a branch per coefficient, whose outcome no predictor knows.
    static uint64_t nonzero(const JCOEF* coefficients, const Band& band) {
        uint64_t natural = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (int i = 0; i < 64; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i + 8));
            const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
            natural |= uint64_t(uint16_t(~_mm_movemask_epi8(zeros))) << i;
        }
#else
        for (int i = 0; i < 64; ++i) natural |= uint64_t(coefficients[i] != 0) << i;
#endif
        uint64_t mask = 0;
        for (int byte = 0; byte < 8; ++byte) mask |= TO_ZIGZAG[size_t(byte)][(natural >> (8 * byte)) & 0xFF];
        return mask & band.positions;
    }

    // A correction bit for each coefficient of `mask`, in zigzag order: a 1
    // adds the bit being coded to its magnitude. The bits are as likely 1 as
    // 0, so no branch depends on them.
    static void correct(JCOEF* coefficients, uint64_t mask, int bit, Bits& in) {
        while (mask) {
            in.need();
            uint32_t bits = in.peek(32);
            int n = 0;
            for (; n < 32 && mask; ++n, mask &= mask - 1, bits <<= 1) {
                JCOEF& c = coefficients[NATURAL[std::countr_zero(mask)]];
                const int add = -int(bits >> 31) & bit & ~c;  // the bit, where not in the magnitude yet
                const int sign = c >> 15;                     // 0 or -1
                c = JCOEF(c + ((add ^ sign) - sign));
            }
            in.skip(n);
        }
    }

    // The zigzag positions from `k` on in `mask`.
    static uint64_t from(int k, uint64_t mask) { return k > 63 ? 0 : mask & (~uint64_t(0) << k); }

    // One block's next bit of coefficients ss to se: correction bits for
    // those already nonzero, and those that become nonzero, in libjpeg's
    // order; inside a run of blocks without new ones, corrections only.
    static bool refine(JCOEF* coefficients, const Band& band, Bits& in, unsigned& eob_run) {
        const int bit = 1 << band.al;
        const uint64_t nonzero_before = nonzero(coefficients, band);
        int k = band.ss;
        if (eob_run == 0) {
            for (; k <= band.se; ++k) {
                in.need();
                const int symbol = band.table.decode(in);
                if (symbol < 0) return false;
                int run = symbol >> 4;
                const int size = symbol & 15;
                int value = 0;
                if (size) {
                    if (size != 1) return false;  // a new coefficient is one bit
                    value = in.take(1) ? bit : -bit;
                } else if (run != 15) {
                    eob_run = (1u << run) + (run ? in.take(run) : 0);
                    break;
                }
                // Past the coefficients already nonzero, correcting each, and
                // `run` of those still zero, to the one that becomes nonzero.
                uint64_t zeros = from(k, ~nonzero_before & band.positions);
                for (; run > 0 && zeros; --run) zeros &= zeros - 1;
                const int to = zeros ? std::countr_zero(zeros) : band.se + 1;
                correct(coefficients, from(k, nonzero_before) & ~from(to, band.positions), bit, in);
                k = to;
                if (value) {
                    if (k > band.se) return false;
                    coefficients[NATURAL[k]] = JCOEF(value);
                }
            }
        }
        if (eob_run > 0) {
            correct(coefficients, from(k, nonzero_before), bit, in);
            --eob_run;
        }
        return true;
    }

    SharedCoefficients& into_;
    ScansPassed* const progress_;
    std::vector<Component> components_;
    std::array<AcTable, 4> ac_;
    std::array<bool, 4> ac_known_{};
    int restart_interval_ = 0;
    bool frame_read_ = false;
};

}  // namespace

bool decode_ac_scans(const Pieces& stream, SharedCoefficients& into, ScansPassed* progress) {
    if (stream.empty()) return true;
    try {
        return std::make_unique<Decoder>(into, progress)->decode(stream);
    } catch (const std::bad_alloc&) {  // runs on a thread of its own: libjpeg may try
        return false;
    }
}

}  // namespace orvane::jpeg
