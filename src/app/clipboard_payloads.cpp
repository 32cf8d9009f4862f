#include "app/clipboard_payloads.h"

#include <cstdint>
#include <new>

#include "imaging/png/writer.h"

namespace orvane {
namespace {

class LittleEndian {
public:
    explicit LittleEndian(std::string& out) : out_(out) {}
    LittleEndian& u16(uint16_t v) { return bytes(v, 2); }
    LittleEndian& u32(uint32_t v) { return bytes(v, 4); }
    LittleEndian& i32(int32_t v) { return bytes(uint32_t(v), 4); }

private:
    LittleEndian& bytes(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += char((v >> (8 * i)) & 0xff);
        return *this;
    }
    std::string& out_;
};

// White under the pixel, in proportion to its alpha, rounded to nearest.
uint8_t over_white(uint8_t c, uint8_t a) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); }

}  // namespace

std::optional<std::string> build_dibv5(const Image& img) {
    try {
        const uint32_t size_image = uint32_t(img.byte_size());
        std::string out;
        out.reserve(124 + size_image);
        LittleEndian le(out);
        le.u32(124).i32(img.width()).i32(img.height()).u16(1).u16(32).u32(3).u32(size_image);
        le.i32(0).i32(0).u32(0).u32(0);
        le.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
        le.u32(0x73524742);
        for (int i = 0; i < 9; ++i) le.i32(0);
        le.u32(0).u32(0).u32(0).u32(4).u32(0).u32(0).u32(0);
        for (int y = img.height() - 1; y >= 0; --y) {
            const uint8_t* p = img.row(y);
            for (int x = 0; x < img.width(); ++x, p += 4) {
                const char bgra[4] = {char(p[2]), char(p[1]), char(p[0]), char(p[3])};
                out.append(bgra, 4);
            }
        }
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

std::string build_dib_on_white(const Image& img) {
    const uint32_t stride = (uint32_t(img.width()) * 3 + 3) & ~3u;
    std::string out;
    out.reserve(40 + size_t(stride) * img.height());
    LittleEndian le(out);
    le.u32(40).i32(img.width()).i32(img.height()).u16(1).u16(24).u32(0);
    le.u32(stride * uint32_t(img.height())).i32(0).i32(0).u32(0).u32(0);
    const size_t pad = stride - size_t(img.width()) * 3;
    for (int y = img.height() - 1; y >= 0; --y) {
        const uint8_t* p = img.row(y);
        for (int x = 0; x < img.width(); ++x, p += 4) {
            const char bgr[3] = {char(over_white(p[2], p[3])), char(over_white(p[1], p[3])),
                                 char(over_white(p[0], p[3]))};
            out.append(bgr, 3);
        }
        out.append(pad, '\0');
    }
    return out;
}

ClipboardPayloads build_clipboard_payloads(const Image& img) {
    std::string dib = build_dib_on_white(img);
    std::string png = encode_png(img);
    return {std::move(png), build_dibv5(img), std::move(dib)};
}

}  // namespace orvane
