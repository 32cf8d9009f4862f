/*
 * Checks the clipboard bitmaps and PNG by comparing raw bytes at fixed offsets. Small images with
 * chosen pixels go through build_bitmaps, and the results are read back as little-endian header
 * fields or as whole runs of pixels. A few pixels are enough to check headers, channel order and
 * padding; a taller image checks row placement, and the last test checks which source the PNG
 * comes from.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "app/clipboard_payloads.h"
#include "imaging/png/writer.h"
#include "support/temp_dir.h"

using orvane::Image;
using orvane::rgba;

namespace {

// Builds the value from the highest byte down, so the result is the same on any host: bytes 7c 00
// 00 00 give 124. The uint8_t cast stops a char above 0x7f from sign-extending over the upper
// bits.
uint32_t u32_at(const std::string& s, size_t off) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[off + size_t(i)]);
    return v;
}

// The bytes are copied into a string because the Bitmaps is a temporary that ends with this
// statement.
std::string dibv5_of(const Image& img) { return std::string(orvane::build_bitmaps(img, true).dibv5->view()); }
// Builds the image with and without the V5 bitmap, so the caller also checks that asking for V5
// leaves the plain DIB unchanged.
std::string dib_of(const Image& img) {
    const orvane::Bitmaps without = orvane::build_bitmaps(img, false);
    EXPECT_FALSE(without.dibv5);
    EXPECT_EQ(without.dib.view(), orvane::build_bitmaps(img, true).dib.view());
    return std::string(without.dib.view());
}

}  // namespace

TEST(ClipboardPayloads, DibV5IsBottomUpBgraWithStraightAlpha) {
    Image img(2, 2);
    const uint32_t px[4] = {rgba(1, 2, 3, 4), rgba(5, 6, 7, 8), rgba(9, 10, 11, 0), rgba(13, 14, 15, 255)};
    std::memcpy(img.data(), px, 16);
    const std::string dib = dibv5_of(img);
    ASSERT_EQ(dib.size(), 140u);
    // Each pair is a byte offset and the 32-bit value there. Offset 12 covers two 16-bit fields in
    // one read: 1 plane in the low half, 32 bits per pixel in the high half.
    const std::pair<size_t, uint32_t> fields[] = {
        {0, 124}, {4, 2}, {8, 2}, {12, 1 | 32u << 16}, {16, 3}, {20, 16}, {24, 0}, {32, 0},
        {40, 0x00FF0000}, {44, 0x0000FF00}, {48, 0x000000FF}, {52, 0xFF000000}, {56, 0x73524742},
        {92, 0}, {96, 0}, {108, 4}, {112, 0}, {120, 0},
    };
    for (const auto& [off, value] : fields) EXPECT_EQ(u32_at(dib, off), value) << "offset " << off;
    EXPECT_EQ(dib.substr(56, 4), "BGRs");
    // Bottom-left pixel first.
    EXPECT_EQ(dib.substr(124), std::string("\x0b\x0a\x09\x00\x0f\x0e\x0d\xff\x03\x02\x01\x04\x07\x06\x05\x08", 16));
}

TEST(ClipboardPayloads, DibIsFlattenedOntoWhiteWithPaddedRows) {
    Image img(3, 1);
    // Black at alpha 128 over white leaves 255 - 128 = 127, hence the 7f bytes below. Three pixels
    // take 9 bytes, so 3 zero bytes pad the row to 12.
    const uint32_t px[3] = {rgba(10, 20, 30, 255), rgba(0, 0, 0, 0), rgba(0, 0, 0, 128)};
    std::memcpy(img.data(), px, 12);
    const std::string dib = dib_of(img);
    ASSERT_EQ(dib.size(), 40u + 12u);
    EXPECT_EQ(u32_at(dib, 0), 40u);
    EXPECT_EQ(u32_at(dib, 4), 3u);
    EXPECT_EQ(u32_at(dib, 8), 1u);
    EXPECT_EQ(u32_at(dib, 12), 1u | 24u << 16);
    EXPECT_EQ(u32_at(dib, 16), 0u);
    EXPECT_EQ(u32_at(dib, 20), 12u);
    EXPECT_EQ(dib.substr(40), std::string("\x1e\x14\x0a\xff\xff\xff\x7f\x7f\x7f\x00\x00\x00", 12));
}

TEST(ClipboardPayloads, DibV5RowsOfAThreePixelImageAreTwelveBytes) {
    Image img(3, 2, rgba(0, 0, 0, 0));
    *img.at(0, 1) = 200;  // bottom-left red
    const std::string dib = dibv5_of(img);
    EXPECT_EQ(dib.size(), 124u + 24u);
    EXPECT_EQ(uint8_t(dib[124 + 2]), 200);
    EXPECT_EQ(uint8_t(dib[124 + 3]), 0) << "a fully transparent pixel keeps alpha 0";
}

// Rows are converted in bands on several threads: each must land in its own
// place, bottom row first, in both bitmaps.
TEST(ClipboardPayloads, EveryRowLandsInItsPlaceInBothBitmaps) {
    // 301 rows are more than one byte can number, so y is split over red and green: row 300
    // becomes 44 and 1. With x in blue, each pixel carries its own position.
    const int w = 5, h = 301;
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(y), p[1] = uint8_t(y >> 8), p[2] = uint8_t(x), p[3] = 255;
        }
    const orvane::Bitmaps bitmaps = orvane::build_bitmaps(img, true);
    const auto* v5 = reinterpret_cast<const uint8_t*>(bitmaps.dibv5->data()) + 124;
    const auto* dib = reinterpret_cast<const uint8_t*>(bitmaps.dib.data()) + 40;
    const size_t stride = 16;  // 15 bytes of colour, padded
    ASSERT_EQ(bitmaps.dib.size(), 40 + stride * h);
    for (int stored = 0; stored < h; ++stored) {
        const int y = h - 1 - stored;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = v5 + (size_t(stored) * w + x) * 4;
            ASSERT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{x, y >> 8, y & 255, 255}))
                << "stored row " << stored << " x " << x;
            const uint8_t* q = dib + size_t(stored) * stride + size_t(x) * 3;
            ASSERT_EQ((std::array<int, 3>{q[0], q[1], q[2]}), (std::array<int, 3>{x, y >> 8, y & 255}));
        }
        ASSERT_EQ(dib[size_t(stored) * stride + 15], 0);
    }
}

// The PNG offered is the file the job saved, byte for byte; only when that
// file is gone is the image encoded again.
TEST(ClipboardPayloads, PngIsTheSavedFileOrTheImageEncodedAgain) {
    TempDir dir;
    const Image img(4, 3, rgba(9, 8, 7, 100));
    // The content is deliberately not a PNG, so a match means the bytes were passed on without
    // decoding.
    write_bytes(dir / "saved.png", "the bytes of the saved file");
    EXPECT_EQ(orvane::build_clipboard_payloads(img, dir / "saved.png").png.view(), "the bytes of the saved file");
    EXPECT_EQ(orvane::build_clipboard_payloads(img, dir / "gone.png").png.view(), orvane::encode_png(img));
}
