/*
 * Checks the BMP reader against files built in memory. The tests put files together with bmp_file,
 * giving palettes and pixels by formula, and the expected pictures are computed without going
 * through any BMP bytes. Well-formed files must come out pixel for pixel; damaged ones, often a
 * good file with one field overwritten by with_u32, must raise bmp::Error with the right fault or
 * text, and load_image must pass that text on with the file name. The last test shows that the
 * size is known, and can be refused, before pixel data is needed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/bmp/reader.h"
#include "imaging/decode.h"
#include "imaging/bmp/bmp_fixtures.h"
#include "support/image_fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using bmp::Fault;
using testing::BmpHeader;
using testing::bmp_file;
using testing::le32;
using testing::pixel;
using testing::stored_rows;

Image read(const std::string& file) {
    // The callback gets the picture's size before decoding and could refuse it by throwing; here
    // it accepts any size.
    return bmp::read_bmp({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, [](Size) {});
}

// Palette entries as stored: blue, green, red and a reserved byte (three
// bytes for OS/2 1.x).
std::string palette(int colours, bool core = false) {
    std::string p;
    // Values wrap at 256. Since 7 is odd, the blue bytes of up to 256 entries all differ, so a
    // wrong index shows as a wrong colour. Entry 2 is stored as 14, 249, 31.
    for (int i = 0; i < colours; ++i) {
        p += {char(i * 7), char(255 - i * 3), char(i * 13 + 5)};
        if (!core) p += '\0';
    }
    return p;
}
// The same entry as a pixel, with red first: entry 2 becomes red 31, green 249, blue 14. It must
// change together with palette().
uint32_t colour(int i) { return rgba(uint8_t(i * 13 + 5), uint8_t(255 - i * 3), uint8_t(i * 7)); }

// A step right adds 3 and a step down adds 5, so neighbours in a row or column differ and a
// shifted picture is noticed. With 16 colours, x 4 and y 1 give 17 % 16 = 1.
int index_at(int x, int y, int colours) { return (x * 3 + y * 5) % colours; }

Image indexed(int w, int h, int colours) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(index_at(x, y, colours));
            std::memcpy(img.at(x, y), &c, 4);
        }
    return img;
}

Image from(int w, int h, const std::function<uint32_t(int, int)>& px) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px(x, y);
            std::memcpy(img.at(x, y), &c, 4);
        }
    return img;
}

// A palette file of w x h pixels whose indices follow index_at.
std::string palette_file(const BmpHeader& hd, int w, int h, int depth, int colours, int stored_colours = -1) {
    const bool core = hd.size == 12;
    // stored_colours below 0 means as many entries as the indices use; a smaller number leaves
    // some indices without an entry. A negative h goes into the header as it is, while the rows
    // are counted by its absolute value.
    return bmp_file(hd, w, h, depth, palette(stored_colours < 0 ? colours : stored_colours, core),
                    stored_rows(w, std::abs(h), depth, h < 0, [&](int x, int y) { return uint32_t(index_at(x, y, colours)); }));
}

// Colours and alpha that every channel width keeps exactly: 0, full and a
// level whose scaling is unambiguous.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

struct Case {
    const char* name;
    std::string file;
    Image expected;
};

std::vector<Case> layout_cases() {
    std::vector<Case> cases;
    const BmpHeader info, core{12}, os2{64}, v3{56}, v4{108}, v5{124};
    cases.push_back({"1-bit, bottom-up, odd width", palette_file(info, 13, 5, 1, 2), indexed(13, 5, 2)});
    cases.push_back({"4-bit, top-down", palette_file(info, 7, -6, 4, 16), indexed(7, 6, 16)});
    cases.push_back({"8-bit, 20 colours used", palette_file({40, 0, {}, 20}, 5, 4, 8, 20), indexed(5, 4, 20)});
    cases.push_back({"8-bit, OS/2 1.x header", palette_file(core, 6, 3, 8, 256), indexed(6, 3, 256)});
    // colours_used stays 0 though only 100 entries, 400 bytes, are stored; the file must still be
    // read, not taken to have a full 256.
    cases.push_back({"8-bit, OS/2 2.x header", palette_file(os2, 6, 3, 8, 100, 100), indexed(6, 3, 100)});
    cases.push_back({"4-bit, version 5 header", palette_file(v5, 9, 4, 4, 16), indexed(9, 4, 16)});
    // indices 0 to 9 against 6 entries: the rest is opaque black
    {
        Image expected = indexed(7, 3, 10);
        // In the top row x 2 has index 6 and x 3 has 9, both without an entry, while x 4 wraps to
        // 2 and keeps its colour.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                if (index_at(x, y, 10) >= 6) std::memcpy(expected.at(x, y), "\0\0\0\xff", 4);
        cases.push_back({"8-bit, indices past the palette", palette_file({40, 0, {}, 6}, 7, 3, 8, 10, 6), std::move(expected)});
    }

    // Packed as 0xRRGGBB, which stored_rows writes low byte first, so blue leads in the file.
    // Pixel (2, 1) is red 80, green 70, blue 75: 0x50464B.
    const auto rgb_at = [](int x, int y) { return uint32_t(x * 40 % 256) << 16 | uint32_t(y * 70 % 256) << 8 | uint32_t((x + y) * 25 % 256); };
    const auto rgb_image = [&](int w, int h) {
        return from(w, h, [&](int x, int y) { const uint32_t v = rgb_at(x, y); return rgba(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); });
    };
    cases.push_back({"24-bit, bottom-up, padded rows", bmp_file(info, 5, 4, 24, "", stored_rows(5, 4, 24, false, rgb_at)), rgb_image(5, 4)});
    cases.push_back({"24-bit, top-down", bmp_file(info, 3, -7, 24, "", stored_rows(3, 7, 24, true, rgb_at)), rgb_image(3, 7)});
    cases.push_back({"24-bit, OS/2 1.x header", bmp_file(core, 4, 2, 24, "", stored_rows(4, 2, 24, false, rgb_at)), rgb_image(4, 2)});
    {
        // Five pixels take 15 bytes of a 16-byte row. Cutting one byte takes just the padding of
        // the last stored row, so the file must still decode.
        std::string f = bmp_file(info, 5, 3, 24, "", stored_rows(5, 3, 24, false, rgb_at));
        cases.push_back({"24-bit, the last row's padding missing", f.substr(0, f.size() - 1), rgb_image(5, 3)});
    }

    // 32 bits: the fourth byte is alpha only where the header declares it
    const auto with_byte = [&](uint8_t a) { return [=](int x, int y) { return uint32_t(a) << 24 | rgb_at(x, y); }; };
    const auto alpha_at = [&](int x, int y) { return uint32_t((x * 50 + y * 30) % 256) << 24 | rgb_at(x, y); };
    const Image alpha_image = from(6, 4, [&](int x, int y) {
        const uint32_t v = alpha_at(x, y);
        return rgba(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24));
    });
    cases.push_back({"32-bit BI_RGB, 7 in every fourth byte", bmp_file(info, 6, 4, 32, "", stored_rows(6, 4, 32, false, with_byte(7))), rgb_image(6, 4)});
    // The same pixel bytes as in the next two cases, but with no alpha mask in the header, so the
    // picture must come out opaque.
    cases.push_back({"32-bit BI_RGB, alpha in every fourth byte, no alpha declared", bmp_file(info, 6, 4, 32, "", stored_rows(6, 4, 32, false, alpha_at)), rgb_image(6, 4)});
    cases.push_back({"32-bit BI_RGB, version 5 header with an alpha mask", bmp_file({124, 0, {R, G, B, 0xFF000000}}, 6, 4, 32, "", stored_rows(6, 4, 32, false, alpha_at)), alpha_image.clone()});
    // Compression 6 makes bmp_file append four masks after the 40-byte header, where 3 appends
    // only three and so has no room for alpha.
    cases.push_back({"32-bit BITFIELDS, alpha mask after a 40-byte header", bmp_file({40, 6, {R, G, B, 0xFF000000}}, 6, 4, 32, "", stored_rows(6, 4, 32, false, alpha_at)), alpha_image.clone()});
    cases.push_back({"32-bit BITFIELDS, version 4 header without an alpha mask", bmp_file({108, 3, {R, G, B, 0}}, 6, 4, 32, "", stored_rows(6, 4, 32, false, alpha_at)), rgb_image(6, 4)});
    // A declared alpha of 0 in every pixel would leave nothing to see, so the reader is to ignore
    // it and show the colours opaque.
    cases.push_back({"32-bit BITFIELDS, declared alpha zero everywhere", bmp_file({108, 3, {R, G, B, 0xFF000000}}, 6, 4, 32, "", stored_rows(6, 4, 32, false, with_byte(0))), rgb_image(6, 4)});
    // masks in another order: red lowest, alpha in the second byte
    cases.push_back({"32-bit BITFIELDS, unusual order", bmp_file({56, 3, {0xFF, 0xFF000000, 0xFF0000, 0xFF00}}, 2, 1, 32, "", stored_rows(2, 1, 32, false, [](int x, int) { return x ? 0x10FF8040u : 0xFF00FF20u; })),
                     from(2, 1, [](int x, int) { return x ? rgba(0x40, 0x10, 0xFF, 0x80) : rgba(0x20, 0xFF, 0x00, 0xFF); })});

    // 16 bits: 5-5-5 by default, 5-6-5 and 4-4-4-4 by masks; 16 of 31 is 132, 32 of 63 is 130, 8 of 15 is 136
    cases.push_back({"16-bit BI_RGB 5-5-5", bmp_file(info, 3, 1, 16, "", stored_rows(3, 1, 16, false, [](int x, int) { return std::array<uint32_t, 3>{0x7C00, 0x4210, 0x801F}[size_t(x)]; })),
                     from(3, 1, [](int x, int) { return std::array<uint32_t, 3>{rgba(255, 0, 0), rgba(132, 132, 132), rgba(0, 0, 255)}[size_t(x)]; })});
    // 0x8410 holds red 16, green 32 and blue 16. The green channel has 6 bits, hence 130 beside
    // 132. Stored top-down, so the first stored row is the three-colour one.
    cases.push_back({"16-bit BITFIELDS 5-6-5, version 3 header", bmp_file({56, 3, {0xF800, 0x07E0, 0x001F, 0}}, 3, -2, 16, "", stored_rows(3, 2, 16, true, [](int x, int y) { return y ? 0x07E0u : std::array<uint32_t, 3>{0xF800, 0x8410, 0x001F}[size_t(x)]; })),
                     from(3, 2, [](int x, int y) { return y ? rgba(0, 255, 0) : std::array<uint32_t, 3>{rgba(255, 0, 0), rgba(132, 130, 132), rgba(0, 0, 255)}[size_t(x)]; })});
    // 0x8F08 splits into alpha 8, red 15, green 0 and blue 8; a 4-bit value v becomes v * 17, so 8
    // gives 136.
    cases.push_back({"16-bit ALPHABITFIELDS 4-4-4-4", bmp_file({40, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}}, 2, 1, 16, "", stored_rows(2, 1, 16, false, [](int x, int) { return x ? 0x8F08u : 0xF0F0u; })),
                     from(2, 1, [](int x, int) { return x ? rgba(255, 0, 136, 136) : rgba(0, 255, 0, 255); })});
    (void)v3, (void)v4;
    return cases;
}

TEST(BmpReader, DecodesEveryStoredForm) {
    for (const Case& c : layout_cases()) EXPECT_TRUE(testing::same_pixels(read(c.file), c.expected)) << c.name;
}

// RLE data: a run, an absolute stretch (odd length, padded), a delta, an
// early end of line and an end of bitmap. Skipped pixels take index 0.
TEST(BmpReader, ExpandsRunLengthData) {
    const uint32_t T = colour(0);
    // The lengths are spelled out because the data holds zero bytes, at which a plain literal
    // would end. The three-byte absolute stretch takes one more byte to reach an even length.
    const std::string rle8 = std::string("\x03\x02", 2) + std::string("\x00\x03\x05\x06\x07\x00", 6) +  // row 0: 2 2 2 5 6 7
                             std::string("\x00\x00", 2) +                                                  // end of row 0
                             std::string("\x02\x01\x00\x02\x02\x01", 6) +                                  // row 1: 1 1, then a delta to x 4 of row 2
                             std::string("\x02\x03\x00\x01", 4);                                           // row 2: 3 3 at x 4, end
    // In RLE4 a run alternates between the two halves of its byte, and an absolute stretch of 3
    // pixels takes 34 50: two bytes, already even, with the last half unused.
    const std::string rle4 = std::string("\x05\x12", 2) + std::string("\x00\x03\x34\x50", 4) +  // row 0: 1 2 1 2 1, then 3 4 5 → 8 pixels
                             std::string("\x00\x00", 2) + std::string("\x04\xa0\x00\x01", 4);   // row 1: 10 0 10 0, end
    const BmpHeader rle8_header{40, 1, {}, 0}, rle4_header{40, 2, {}, 0};
    const Image ours8 = read(bmp_file(rle8_header, 6, 3, 8, palette(8), rle8));
    // Rows in stored order, the bottom one first; -1 marks a pixel that the data skips.
    const std::vector<std::vector<int>> idx8 = {{2, 2, 2, 5, 6, 7}, {1, 1, -1, -1, -1, -1}, {-1, -1, -1, -1, 3, 3}};
    const Image ours4 = read(bmp_file(rle4_header, 8, 2, 4, palette(16), rle4));
    const std::vector<std::vector<int>> idx4 = {{1, 2, 1, 2, 1, 3, 4, 5}, {10, 0, 10, 0, -1, -1, -1, -1}};
    for (const auto& [img, idx] : {std::pair{&ours8, &idx8}, std::pair{&ours4, &idx4}}) {
        const int h = int(idx->size());
        ASSERT_EQ(img->height(), h);
        for (int row = 0; row < h; ++row)  // stored bottom-up
            for (int x = 0; x < img->width(); ++x) {
                const int i = (*idx)[size_t(row)][size_t(x)];
                // Row 0 of the table is the lowest line of the picture: with h 3 it is compared at
                // y 2.
                EXPECT_EQ(pixel(*img, x, h - 1 - row), i < 0 ? T : colour(i)) << "row " << row << " x " << x;
            }
    }
}

// Overwrites a little-endian field in a copy of the file. Offsets count from the file's start: 10
// pixel data, 14 header size, 18 width, 22 height, 30 compression.
std::string with_u32(std::string s, size_t at, uint32_t v) { return s.replace(at, 4, le32(v)); }

TEST(BmpReader, RefusesMalformedFilesSayingWhy) {
    const BmpHeader info;
    const std::string good = palette_file(info, 5, 4, 8, 16);  // offset 14 + 40 + 64 = 118, rows of 8 bytes
    const std::string rgb = bmp_file(info, 5, 4, 24, "", stored_rows(5, 4, 24, false, [](int, int) { return 0x123456u; }));
    ASSERT_FALSE(read(good).empty());
    // Two rows of three: a run of 4, an end of line, another run of 4, and then neither a third
    // row nor an end code.
    const std::string rle_cut = bmp_file({40, 1, {}, 0}, 4, 3, 8, palette(4), std::string("\x04\x01\x00\x00\x04\x02", 6));
    // Offset 40 lies inside the 54 bytes of headers, offset 54 leaves no room for a palette, and
    // 5000 is past the file's 150 bytes. Dropping 9 bytes takes a whole 8-byte row and one padding
    // byte of the row before.
    const struct {
        const char* name;
        std::string file;
        Fault fault;
    } cases[] = {
        {"no signature", "MB" + good.substr(2), Fault::no_signature},
        {"cut inside the file header", good.substr(0, 10), Fault::truncated},
        {"cut inside the information header", good.substr(0, 30), Fault::truncated},
        {"information header of 20 bytes", with_u32(good, 14, 20), Fault::header_size},
        {"zero width", with_u32(good, 18, 0), Fault::bad_size},
        {"negative width", with_u32(good, 18, uint32_t(-5)), Fault::bad_size},
        {"zero height", with_u32(good, 22, 0), Fault::bad_size},
        {"2 bits per pixel", good.substr(0, 28) + "\x02" + good.substr(29), Fault::bad_depth},
        {"JPEG inside", with_u32(rgb, 30, 4), Fault::unsupported_compression},
        {"PNG inside", with_u32(rgb, 30, 5), Fault::unsupported_compression},
        {"compression 9", with_u32(rgb, 30, 9), Fault::unsupported_compression},
        {"RLE8 with 24 bits", with_u32(rgb, 30, 1), Fault::compression_depth},
        {"BITFIELDS with 8 bits", with_u32(good, 30, 3), Fault::compression_depth},
        {"a mask of two runs", bmp_file({40, 3, {0xF00F, 0x0F0, 0x0, 0}}, 2, 2, 16, "", std::string(8, '\0')), Fault::bad_masks},
        {"masks cut off", bmp_file({40, 3, {R, G, B, 0}}, 2, 2, 32, "", "").substr(0, 14 + 40 + 6), Fault::truncated},
        {"pixel data said to start inside the header", with_u32(good, 10, 40), Fault::bad_offset},
        {"pixel data said to start past the end", with_u32(good, 10, 5000), Fault::bad_offset},
        {"palette image without a palette", with_u32(good, 10, 54), Fault::palette_missing},
        {"RLE stored top-down", with_u32(rle_cut, 22, uint32_t(-3)), Fault::compressed_top_down},
        {"pixel rows missing", good.substr(0, good.size() - 9), Fault::truncated},
        {"RLE data ending before the image", rle_cut, Fault::truncated},
        {"RLE absolute run past the end", bmp_file({40, 1, {}, 0}, 4, 3, 8, palette(4), std::string("\x00\x04\x01\x02", 4)), Fault::truncated},
    };
    TempDir dir;
    for (const auto& c : cases) {
        std::string why;
        try {
            read(c.file);
            ADD_FAILURE() << c.name << " was decoded";
        } catch (const bmp::Error& e) {
            EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
            why = e.what();
        }
        if (std::string(c.name) == "no signature") continue;  // not sniffed as a BMP at all
        const fs::path file = dir.path() / "broken.bmp";
        write_bytes(file, c.file);
        try {
            load_image(file);
            ADD_FAILURE() << c.name << " was decoded by load_image";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("broken.bmp"), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(why), std::string::npos) << c.name << ": " << message;
        }
    }
}

TEST(BmpReader, TellsTheUserWhyWithWhatTheFileHolds) {
    const std::string good = palette_file({}, 5, 4, 8, 16);
    const std::string rgb = bmp_file({}, 5, 4, 24, "", stored_rows(5, 4, 24, false, [](int, int) { return 0u; }));
    // A malformed file is described by the value found in it where there is one to name; the JPEG
    // case is called not supported, rather than malformed.
    const struct {
        std::string file;
        const char* text;
    } cases[] = {
        {with_u32(good, 14, 20), "BMP の形式が正しくありません（情報ヘッダーの長さ 20 バイトは不正です）"},
        {with_u32(good, 18, 0), "BMP の形式が正しくありません（画像の大きさ 0 x 4 は不正です）"},
        {with_u32(rgb, 30, 1), "BMP の形式が正しくありません（圧縮方式 RLE8 にビット深度 24 はありません）"},
        {with_u32(rgb, 30, 4), "この BMP の圧縮方式 JPEG には対応していません"},
        {good.substr(0, good.size() - 9), "BMP の形式が正しくありません（ファイルが途中で切れています）"},
    };
    for (const auto& c : cases) {
        try {
            read(c.file);
            ADD_FAILURE() << c.text << ": decoded";
        } catch (const bmp::Error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(BmpReader, SizeComesFromTheHeadersBeforeAnyPixelMemory) {
    // 30000 x 30000 at 32 bits would be 3.6 GB; the headers alone say so.
    const std::string file = bmp_file({}, 30000, -30000, 32, "", "");
    EXPECT_EQ(bmp::read_bmp_size({reinterpret_cast<const uint8_t*>(file.data()), file.size()}), (Size{30000, 30000}));
    Size seen;
    // The file has no pixel data at all. Getting length_error and not bmp::Error shows that the
    // callback runs before the data is missed, and that its exception passes through unchanged.
    EXPECT_THROW(bmp::read_bmp({reinterpret_cast<const uint8_t*>(file.data()), file.size()},
                               [&](Size s) {
                                   seen = s;
                                   throw std::length_error("too large");
                               }),
                 std::length_error);
    EXPECT_EQ(seen, (Size{30000, 30000}));
}

}  // namespace
}  // namespace orvane
