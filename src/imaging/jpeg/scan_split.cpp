#include "imaging/jpeg/scan_split.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvane::jpeg {
namespace {

constexpr uint8_t SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, SOF2 = 0xC2, DHT = 0xC4, DQT = 0xDB, DRI = 0xDD, COM = 0xFE;

bool is_app(uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }
bool is_rst(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// What libjpeg knows of each coefficient of a component after the scans so
// far (its coef_bits): -1 nothing yet, else how many low bits are missing.
using Known = std::array<int, 64>;

struct Piece {
    std::span<const uint8_t> bytes;
    enum Kind { segment, main_scan, chroma_scan, luma_low_scan, luma_detail_scan, luma_refined_scan } kind;
};

// Pieces that follow each other in the file are read as one.
void append(Pieces& stream, const Piece& p) {
    const std::span<const uint8_t> last = stream.back();
    if (last.data() + last.size() == p.bytes.data()) {
        stream.back() = {last.data(), last.size() + p.bytes.size()};
    } else {
        stream.push_back(p.bytes);
    }
}

class Parser {
public:
    explicit Parser(std::span<const uint8_t> file) : f_(file) {}

    bool parse() {
        if (f_.size() < 4 || f_[0] != 0xFF || f_[1] != SOI) return false;
        size_t at = 2;
        for (;;) {
            if (at >= f_.size() || f_[at] != 0xFF) return false;  // bytes between segments
            size_t marker_at = at;
            while (marker_at + 1 < f_.size() && f_[marker_at + 1] == 0xFF) ++marker_at;  // fill bytes
            if (marker_at + 1 >= f_.size()) return false;
            const uint8_t marker = f_[marker_at + 1];
            if (marker == EOI) {
                eoi_ = marker_at;
                return complete();
            }
            if (marker_at + 4 > f_.size()) return false;
            const size_t length = size_t(f_[marker_at + 2]) << 8 | f_[marker_at + 3];
            const size_t body = marker_at + 4, end = marker_at + 2 + length;
            if (length < 2 || end > f_.size()) return false;
            if (marker == SOS) {
                const std::optional<size_t> data_end = entropy_end(end);
                if (!data_end || !scan({f_.begin() + body, f_.begin() + end})) return false;
                pieces_.push_back({f_.subspan(marker_at, *data_end - marker_at), scan_kind_});
                at = *data_end;
                continue;
            }
            if (marker == SOF2) {
                if (!frame({f_.begin() + body, f_.begin() + end})) return false;
            } else if (marker != DHT && marker != DQT && marker != DRI && marker != COM && !is_app(marker)) {
                return false;
            }
            pieces_.push_back({f_.subspan(marker_at, end - marker_at), Piece::segment});
            at = end;
        }
    }

    ScanSplit split() {
        ScanSplit out;
        // SOI, every segment where it stood and the scans `chosen` picks, EOI.
        const auto stream = [&](const auto& chosen) {
            Pieces into;
            into.push_back(f_.first(2));
            for (const Piece& p : pieces_)
                if (p.kind == Piece::segment || chosen(p)) append(into, p);
            into.push_back(f_.subspan(eoi_, 2));
            return into;
        };
        const auto of_kind = [&](Piece::Kind kind) {
            const auto chosen = [kind](const Piece& p) { return p.kind == kind; };
            return std::any_of(pieces_.begin(), pieces_.end(), chosen) ? stream(chosen) : Pieces{};
        };
        out.main = of_kind(Piece::main_scan);
        out.chroma = of_kind(Piece::chroma_scan);
        out.luma_low = of_kind(Piece::luma_low_scan);
        out.luma_detail = of_kind(Piece::luma_detail_scan);
        for (const Piece& scan : pieces_)
            if (scan.kind == Piece::luma_refined_scan)
                out.luma_refinements.push_back(stream([&](const Piece& p) { return &p == &scan; }));
        out.main_scans = int(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.kind == Piece::main_scan; }));
        return out;
    }

private:
    // 8-bit samples, one (grey) or three components, each named once.
    bool frame(std::span<const uint8_t> b) {
        if (!ids_.empty() || b.size() < 6 || b[0] != 8) return false;
        const int height = b[1] << 8 | b[2], width = b[3] << 8 | b[4], count = b[5];
        if (height == 0 || width == 0 || (count != 1 && count != 3) || b.size() != 6 + 3 * size_t(count)) return false;
        for (int c = 0; c < count; ++c) {
            const uint8_t id = b[6 + 3 * c];
            if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
            ids_.push_back(id);
        }
        known_.assign(ids_.size(), Known{});
        for (Known& k : known_) k.fill(-1);
        return true;
    }

    // A scan header, checked as libjpeg checks it and followed through the
    // coefficients it brings; decides which stream the scan goes to.
    bool scan(std::span<const uint8_t> b) {
        if (ids_.empty() || b.empty() || b[0] < 1 || b[0] > 4 || b.size() != 4 + 2 * size_t(b[0])) return false;
        const size_t count = b[0];
        std::vector<size_t> comps;
        for (size_t i = 0; i < count; ++i) {
            const auto id = std::find(ids_.begin(), ids_.end(), b[1 + 2 * i]);
            if (id == ids_.end()) return false;
            const size_t c = size_t(id - ids_.begin());
            if (std::find(comps.begin(), comps.end(), c) != comps.end()) return false;
            comps.push_back(c);
        }
        const int ss = b[1 + 2 * count], se = b[2 + 2 * count], ah = b[3 + 2 * count] >> 4, al = b[3 + 2 * count] & 15;
        const bool dc = ss == 0;
        if (dc ? se != 0 : (se < ss || se > 63 || count != 1)) return false;
        if ((ah != 0 && al != ah - 1) || al > 13) return false;
        for (const size_t c : comps) {
            Known& bits = known_[c];
            if (!dc && bits[0] < 0) return false;
            for (int k = ss; k <= se; ++k) {
                if (ah != std::max(bits[k], 0)) return false;
                // libjpeg lets a coefficient be sent first again once whole;
                // the streams would read that before the scans it follows.
                if (!dc && ah == 0 && bits[k] >= 0) return false;
                bits[k] = al;
            }
        }
        const bool luma_ac = !dc && comps[0] == 0;
        if (dc) {
            scan_kind_ = Piece::main_scan;
        } else if (!luma_ac) {
            scan_kind_ = Piece::chroma_scan;
        } else if (ah != 0) {
            scan_kind_ = Piece::luma_refined_scan;
        } else {
            scan_kind_ = luma_first_seen_ ? Piece::luma_detail_scan : Piece::luma_low_scan;
            luma_first_seen_ = true;
        }
        return true;
    }

    // Where the entropy-coded data from `at` ends: at the first 0xFF that
    // starts a marker (not a stuffed zero, a restart or a fill byte).
    std::optional<size_t> entropy_end(size_t at) const {
        for (;;) {
            const void* ff = std::memchr(f_.data() + at, 0xFF, f_.size() - at);
            if (!ff) return std::nullopt;
            at = size_t(static_cast<const uint8_t*>(ff) - f_.data());
            size_t next = at + 1;
            while (next < f_.size() && f_[next] == 0xFF) ++next;
            if (next >= f_.size()) return std::nullopt;
            if (f_[next] != 0 && !is_rst(f_[next])) return at;
            at = next + 1;
        }
    }

    // Every component's DC read and coefficients 1 to 9 whole: libjpeg
    // smooths blocks where these are not.
    bool complete() const {
        if (ids_.empty()) return false;
        for (const Known& bits : known_)
            if (bits[0] < 0 || std::any_of(bits.begin() + 1, bits.begin() + 10, [](int b) { return b != 0; })) return false;
        return true;
    }

    std::span<const uint8_t> f_;
    std::vector<uint8_t> ids_;
    std::vector<Known> known_;
    std::vector<Piece> pieces_;
    size_t eoi_ = 0;
    Piece::Kind scan_kind_ = Piece::main_scan;  // of the scan just read
    bool luma_first_seen_ = false;
};

}  // namespace

std::optional<ScanSplit> split_scans(std::span<const uint8_t> file) {
    Parser parser(file);
    if (!parser.parse()) return std::nullopt;
    return parser.split();
}

}  // namespace orvane::jpeg
