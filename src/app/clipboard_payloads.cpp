/*
 * Turns a finished image into clipboard bytes: one or two bitmaps, each a header followed by
 * pixels, and a PNG. build_clipboard_payloads runs build_bitmaps first, then tries read_whole and
 * falls back to encode_png on an exception. Each buffer is allocated at its final size and filled
 * through a raw pointer, so the size constants, the header writers and the row offsets must agree.
 */
#include "app/clipboard_payloads.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>

#include "imaging/color.h"
#include "imaging/parallel_rows.h"
#include "imaging/png/writer.h"
#include "platform/gui/clipboard.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are swapped as little-endian words");

constexpr size_t DIBV5_HEADER = 124;
constexpr size_t DIB_HEADER = 40;

// A payload in the memory the clipboard wants, and where to fill it.
struct Block {
    PayloadBytes bytes;
    uint8_t* data;
};

Block payload_block(size_t size) {
    PayloadBytes bytes = PayloadBytes::allocate(size);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data_to_fill());
    return {std::move(bytes), data};
}

// Writes integers low byte first and advances after each, so chained calls lay fields end to end:
// u16(24) gives 18 00. The caller must supply room for every field.
class LittleEndian {
public:
    explicit LittleEndian(uint8_t* out) : out_(out) {}
    LittleEndian& u16(uint16_t v) { return bytes(v, 2); }
    LittleEndian& u32(uint32_t v) { return bytes(v, 4); }
    LittleEndian& i32(int32_t v) { return bytes(uint32_t(v), 4); }

private:
    LittleEndian& bytes(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) *out_++ = uint8_t(v >> (8 * i));
        return *this;
    }
    uint8_t* out_;
};

// The fields must add up to DIBV5_HEADER bytes, because the pixels start right there. The positive
// height declares bottom-up rows, matching the flipped index in build_bitmaps.
void write_dibv5_header(uint8_t* out, const Image& img) {
    LittleEndian le(out);
    le.u32(DIBV5_HEADER).i32(img.width()).i32(img.height()).u16(1).u16(32).u32(3).u32(uint32_t(img.byte_size()));
    le.i32(0).i32(0).u32(0).u32(0);
    le.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
    le.u32(0x73524742);  // LCS_sRGB
    for (int i = 0; i < 9; ++i) le.i32(0);
    le.u32(0).u32(0).u32(0).u32(4).u32(0).u32(0).u32(0);
}

void write_dib_header(uint8_t* out, const Image& img, uint32_t stride) {
    LittleEndian le(out);
    le.u32(DIB_HEADER).i32(img.width()).i32(img.height()).u16(1).u16(24).u32(0);
    le.u32(stride * uint32_t(img.height())).i32(0).i32(0).u32(0).u32(0);
}

// RGBA to BGRA, four bytes at a time.
void bgra_row(const uint8_t* src, int w, uint8_t* out) {
    for (int x = 0; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, src + 4 * x, 4);
        // Green and alpha stay put while red and blue trade places: bytes 11 22 33 44 load as
        // 0x44332211, become 0x44112233 and are stored as 33 22 11 44.
        v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
        std::memcpy(out + 4 * x, &v, 4);
    }
}

// RGBA to BGR on white, then the row's zero padding.
void bgr_on_white_row(const uint8_t* src, int w, uint8_t* out, size_t pad) {
    for (int x = 0; x < w; ++x, src += 4, out += 3) {
        out[0] = over_opaque(src[2], src[3], 255);
        out[1] = over_opaque(src[1], src[3], 255);
        out[2] = over_opaque(src[0], src[3], 255);
    }
    // The loop has moved out past the last pixel, so this touches only the 0 to 3 padding bytes.
    std::memset(out, 0, pad);
}

PayloadBytes read_whole(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) throw std::system_error(ec);
    std::ifstream in(file, std::ios::binary);
    Block block = payload_block(size_t(size));
    if (!in.read(reinterpret_cast<char*>(block.data), std::streamsize(size))) throw std::runtime_error("short read");
    return block.bytes;
}

}  // namespace

Bitmaps build_bitmaps(const Image& img, bool with_dibv5) {
    const int w = img.width(), h = img.height();
    // Rows of a 24-bit bitmap are rounded up to a multiple of four bytes: width 5 needs 15 and
    // gets 16, so pad is 1; width 4 needs exactly 12.
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    // Allocated outside the try, so running out of memory here reaches the caller.
    const Block dib = payload_block(DIB_HEADER + size_t(stride) * size_t(h));
    std::optional<Block> dibv5;
    try {
        if (with_dibv5) dibv5 = payload_block(DIBV5_HEADER + img.byte_size());
    } catch (const std::bad_alloc&) {
        // Offered without it.
    }
    write_dib_header(dib.data, img, stride);
    if (dibv5) write_dibv5_header(dibv5->data, img);
    const size_t pad = stride - size_t(w) * 3;
    parallel_rows(h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            // Each source row has its own target row, so separate row ranges write no common
            // bytes. With h = 3, row 0 goes to slot 2.
            const size_t stored = size_t(h - 1 - y);  // both store the bottom row first
            if (dibv5) bgra_row(img.row(y), w, dibv5->data + DIBV5_HEADER + stored * img.stride());
            bgr_on_white_row(img.row(y), w, dib.data + DIB_HEADER + stored * stride, pad);
        }
    });
    return {dibv5 ? std::optional(dibv5->bytes) : std::nullopt, dib.bytes};
}

ClipboardPayloads build_clipboard_payloads(const Image& img, const fs::path& saved_png) {
    Bitmaps bitmaps = build_bitmaps(img, platform::CLIPBOARD_TAKES_DIBV5);
    PayloadBytes png;
    try {
        png = read_whole(saved_png);
    } catch (const std::exception&) {
        png = encode_png(img);
    }
    return {std::move(png), std::move(bitmaps.dibv5), std::move(bitmaps.dib)};
}

}  // namespace orvane
