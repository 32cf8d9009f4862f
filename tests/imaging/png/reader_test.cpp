/*
 * Builds PNG files byte by byte and checks read_png against libpng's decoding of the same bytes.
 * Sample rows are filtered, split into Adam7 passes where wanted, compressed and wrapped in
 * chunks, so a test can bend one stage and leave the others valid. Well-formed and merely bent
 * files must give libpng's pixels; malformed ones must be refused by both decoders, with the
 * expected Fault here and the same reason through load_image. Further tests cover metadata, the
 * wording of errors, files that stop after their image data, and the size check. Samples come from
 * seeded generators, so each run sees the same files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <vips/vips8>

#include "support/image_fixtures.h"
#include "support/libpng_reference.h"
#include "imaging/decode.h"
#include "imaging/png/reader.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using png::Fault;

// Most significant byte first, as PNG stores its integers. The braces make a string of exactly
// four characters, zero bytes included.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The length counts the data alone, while the CRC covers type and data. An empty chunk therefore
// takes 12 bytes: length, type and CRC of 4 each. The tests' offsets and cuts rely on that.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(uint32_t(data.size())) + body + be32(libdeflate_crc32(0, body.data(), body.size()));
}

// The string starts at the largest size the stream could need and is then cut to what the
// compressor wrote.
std::string zlib(const std::string& raw) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::string out(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b, then c. The order
// matters: for a = 12, b = 6, c = 10 the estimate is 8, b and c are both 2 away, and the result is
// 6.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Rows of packed samples filtered as the format defines it, row y by filter
// order[y % size]; the default has every filter follow every other.
std::string filtered(const std::vector<std::string>& rows, size_t step, const std::string& order = "01234") {
    // The row above the first one counts as zeros. There must be at least one row, and all of them
    // must have the length of the first.
    std::string out, prev(rows[0].size(), '\0');
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string& r = rows[y];
        const int f = order[y % order.size()] - '0';
        out += char(f);
        for (size_t i = 0; i < r.size(); ++i) {
            // The neighbours are taken from the unfiltered rows, since a decoder has already
            // restored those bytes when it needs them. The first `step` bytes have no left
            // neighbour and use 0.
            const int x = uint8_t(r[i]), a = i >= step ? uint8_t(r[i - step]) : 0, b = uint8_t(prev[i]),
                      c = i >= step ? uint8_t(prev[i - step]) : 0;
            // The average is taken in int, so the sum keeps its ninth bit: 200 and 100 give 150.
            const int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The difference wraps modulo 256. A byte of 3 predicted as 5 is stored as 254, and
            // adding 5 again gives 3.
            out += char(x - predicted);
        }
        prev = r;
    }
    return out;
}

// One pixel format as IHDR states it: `colour` is the header's colour type and `depth` the bits
// per sample. `channels` counts the samples stored per pixel, so a palette index counts as one.
struct Layout {
    const char* name;
    uint8_t colour, depth;
    int channels;
};

constexpr Layout RGBA8{"rgba", 6, 8, 4}, RGB8{"rgb", 2, 8, 3}, GREY8{"grey", 0, 8, 1}, GREY_ALPHA8{"grey+alpha", 4, 8, 2},
    PALETTE8{"palette", 3, 8, 1}, PALETTE4{"palette 4-bit", 3, 4, 1}, PALETTE2{"palette 2-bit", 3, 2, 1},
    PALETTE1{"palette 1-bit", 3, 1, 1}, RGBA16{"rgba 16-bit", 6, 16, 4}, RGB16{"rgb 16-bit", 2, 16, 3},
    GREY16{"grey 16-bit", 0, 16, 1}, GREY_ALPHA16{"grey+alpha 16-bit", 4, 16, 2}, GREY4{"grey 4-bit", 0, 4, 1},
    GREY2{"grey 2-bit", 0, 2, 1}, GREY1{"grey 1-bit", 0, 1, 1};

size_t bits_per_pixel(const Layout& l) { return size_t(l.channels) * l.depth; }
// The distance in bytes to the left neighbour the filters use. Pixels smaller than a byte use the
// byte before: 4 bits give 4 / 8 = 0, raised to 1, while 16-bit RGBA gives 8.
size_t step_of(const Layout& l) { return std::max<size_t>(1, bits_per_pixel(l) / 8); }

// Samples with flat runs and noise, so that each filter predicts well in
// places and badly in others; palette indices stay below `colours`.
std::vector<std::string> sample_rows(const Layout& l, int w, int h, int colours, unsigned seed) {
    std::mt19937 rng(seed);
    // Rounded up to whole bytes: 13 pixels of 2 bits are 26 bits and take 4 bytes. The padding
    // bits stay zero.
    const size_t row_bytes = (size_t(w) * size_t(l.channels) * l.depth + 7) / 8;
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string r(row_bytes, '\0');
        if (l.depth < 8) {
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits. At depth 2, pixel 1 gets shift 8 -
                // 2 * 2 = 4, just below pixel 0 at shift 6. The value is kept under both the
                // palette size and what the depth can hold.
                const int v = int(rng() % unsigned(std::min(colours, 1 << l.depth))), shift = 8 - l.depth * (x % (8 / l.depth) + 1);
                r[size_t(x * l.depth / 8)] = char(uint8_t(r[size_t(x * l.depth / 8)]) | v << shift);
            }
        } else {
            for (size_t i = 0; i < row_bytes; ++i) {
                // Stretches of eight bytes alternate between noise and flat, and the two swap
                // places every three rows. In rows 0 to 2, bytes 0 to 7 are noise and bytes 8 to
                // 15 flat.
                const bool flat = (i / 8 + size_t(y) / 3) % 2;
                // Flat bytes are 40, 60, 80 and 100 by position, 0x28, 0x3c, 0x50 and 0x64 in
                // hexadecimal. The colour keys in the tests are made of these values, so changing
                // them would leave the keys matching hardly a pixel.
                r[i] = char(flat ? uint8_t(40 + 20 * (i % size_t(l.channels))) : uint8_t(rng()));
                if (l.colour == 3) r[i] = char(uint8_t(r[i]) % colours);
            }
        }
        rows.push_back(r);
    }
    return rows;
}

// The two zeros are the compression and filter methods. With 13 bytes of data the whole chunk
// takes 25, so the chunk after it starts at byte 8 + 25 of a file.
std::string ihdr(int w, int h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
    return chunk("IHDR", be32(uint32_t(w)) + be32(uint32_t(h)) + std::string{char(depth), char(colour), 0, 0, char(interlace)});
}

// A file of the given chunks around image data split into `parts` IDATs.
std::string png_file(const std::string& header, const std::string& before, const std::string& stream, int parts = 1,
                     const std::string& after = "") {
    std::string f = std::string("\x89PNG\r\n\x1A\n", 8) + header + before;
    // Part i runs from size * i / parts to size * (i + 1) / parts, so the parts meet without a gap
    // whatever the remainder: 10 bytes in three parts are cut at 3 and 6.
    for (int i = 0; i < parts; ++i)
        f += chunk("IDAT", stream.substr(stream.size() * size_t(i) / size_t(parts),
                                         stream.size() * size_t(i + 1) / size_t(parts) - stream.size() * size_t(i) / size_t(parts)));
    return f + after + chunk("IEND", "");
}

std::string palette(int colours) {
    std::string p;
    // The products wrap to a byte. Red alone tells the first 256 entries apart, because 37 is odd,
    // so a pixel looked up at the wrong index shows as a difference.
    for (int i = 0; i < colours; ++i) p += {char(i * 37), char(255 - i * 11), char(i * i)};
    return p;
}

// The Adam7 passes of `rows` (packed pixels of `bits` each), each pass's rows
// filtered on their own, as an interlaced file stores them.
std::string interlaced(const std::vector<std::string>& rows, int w, size_t bits, const std::string& order = "01234") {
    // Each pass is its first column, first row, column step and row step.
    static constexpr int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Reads bit i of a packed row, counting from the highest bit of the first byte.
    const auto bit = [](const std::string& s, size_t i) { return uint8_t(s[i / 8]) >> (7 - i % 8) & 1; };
    std::string out;
    for (const auto& p : PASSES) {
        std::vector<std::string> pass;
        for (int y = p[1]; y < int(rows.size()); y += p[3]) {
            std::string r;
            size_t at = 0;
            // Gathers the pass's pixels bit by bit, which serves every depth alike. A new zero
            // byte is opened at each eighth bit, so a row that ends inside a byte is padded with
            // zeros.
            for (int x = p[0]; x < w; x += p[2])
                for (size_t b = 0; b < bits; ++b, ++at) {
                    if (at % 8 == 0) r += '\0';
                    r.back() = char(uint8_t(r.back()) | bit(rows[size_t(y)], size_t(x) * bits + b) << (7 - at % 8));
                }
            // A pass without columns or rows contributes nothing, not even filter bytes. A 1 x 1
            // picture is stored by the first pass alone; in a 3 x 2 one the second, third and
            // fifth passes are missing.
            if (!r.empty()) pass.push_back(r);
        }
        // Each pass is filtered like a picture of its own: zeros above its first row, and the
        // filter order begun anew.
        if (!pass.empty()) out += filtered(pass, std::max<size_t>(1, bits / 8), order);
    }
    return out;
}

// libpng's decoding, which must succeed.
Image reference(const std::string& file) {
    std::string why;
    std::optional<Image> img = testing::libpng_decode(file, &why);
    // A refusal is recorded without ending the test, so the remaining cases still run; the empty
    // image returned then stands in the comparison.
    EXPECT_TRUE(img) << "libpng refuses it: " << why;
    return img ? std::move(*img) : Image();
}

// The size callback accepts any size.
Image read(const std::string& file) {
    return png::read_png({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, [](Size) {}).pixels;
}

// One file for the layout test. `colours` only bounds the samples; a palette image must bring its
// PLTE in `before_data`, with at least that many entries if no index is to miss it. `filters`
// repeats down the rows, and within each pass when interlaced.
struct LayoutCase {
    Layout layout;
    int w, h;
    std::string before_data;  // chunks between IHDR and IDAT
    int colours = 256;        // palette entries or grey levels used by the samples
    int idat_parts = 1;
    std::string filters = "01234";
    bool interlace = false;
};

std::string layout_file(const LayoutCase& c, unsigned seed) {
    const auto rows = sample_rows(c.layout, c.w, c.h, c.colours, seed);
    const std::string data = c.interlace ? interlaced(rows, c.w, bits_per_pixel(c.layout), c.filters)
                                         : filtered(rows, step_of(c.layout), c.filters);
    return png_file(ihdr(c.w, c.h, c.layout.depth, c.layout.colour, c.interlace), c.before_data, zlib(data), c.idat_parts);
}

std::string trns(const std::string& samples) { return chunk("tRNS", samples); }

TEST(PngReader, DecodesEveryLayoutAndFilterAsLibpngDoes) {
    // Colour keys of the samples' flat runs; the low-bit grey key has bits above its depth (libpng uses the low ones).
    const std::string grey_key = trns(std::string("\0\x28", 2)), rgb_key = trns(std::string("\0\x28\0\x3c\0\x50", 6));
    // In 16-bit images two neighbouring flat bytes form one sample, so the grey key is 0x2828 and
    // the RGB key 0x283c, 0x5028, 0x3c50.
    const std::string grey16_key = trns("\x28\x28"), rgb16_key = trns("\x28\x3c\x50\x28\x3c\x50");
    // 0x0102 has 2 in its lowest two bits, so level 2 of the levels 0 to 3 is the transparent one.
    const std::string grey2_key = trns(std::string("\x01\x02", 2));
    // Gamma, chromaticities, sRGB and text may stand before the data, and the pixels must still
    // come out as libpng's.
    const std::string noise = chunk("gAMA", be32(100000)) + chunk("cHRM", be32(31270) + be32(32900) + be32(64000) + be32(33000) + be32(30000) + be32(60000) + be32(15000) + be32(6000)) +
                              chunk("sRGB", "\x01") + chunk("tEXt", std::string("Title\0cat", 9));
    std::string bad_crc_text = chunk("tEXt", "Comment");
    // One flipped CRC bit in an ancillary chunk must not stop the decoding; in IHDR or IDAT the
    // same damage is refused.
    bad_crc_text.back() ^= 1;
    const LayoutCase cases[] = {
        {RGBA8, 13, 9, noise},
        {RGBA8, 1, 6, ""},
        {RGBA8, 2, 1, ""},
        {RGBA8, 40, 23, bad_crc_text, 256, 3},
        // runs of one to five rows that depend on their left neighbour, between rows that do not
        {RGBA8, 21, 26, "", 256, 1, "4444431213402"},
        {RGB8, 13, 9, ""},
        {RGB8, 7, 5, rgb_key},
        {RGB8, 19, 26, "", 256, 1, "4444431213402"},
        // over a megabyte: rows shared among the cores where a row needs nothing from above
        {RGBA8, 300, 900, "", 256, 1, "4444431213402"},
        {RGBA8, 300, 900, "", 256, 1, std::string(520, '4') + "1" + std::string(379, '4')},
        {RGB8, 350, 1000, "", 256, 1, "4"},
        {RGB8, 3, 11, chunk("PLTE", palette(4)), 256, 2},  // a suggested palette changes nothing
        {GREY8, 13, 9, ""},
        {GREY8, 9, 4, grey_key},
        {GREY_ALPHA8, 11, 7, ""},
        {PALETTE8, 13, 9, chunk("PLTE", palette(200)), 200},
        {PALETTE8, 9, 5, chunk("PLTE", palette(16)) + trns(std::string("\0\x80\xff\x10", 4)), 16},
        {PALETTE4, 15, 6, chunk("PLTE", palette(16)), 16},
        {PALETTE2, 13, 5, chunk("PLTE", palette(4)) + trns("\x40"), 4},
        {PALETTE1, 17, 4, chunk("PLTE", palette(2)), 2},
        {RGBA16, 11, 7, ""},
        {RGBA16, 300, 500, "", 256, 2, "4444431213402"},
        {RGB16, 9, 6, ""},
        {RGB16, 9, 6, rgb16_key},
        {GREY16, 10, 5, grey16_key},
        {GREY_ALPHA16, 7, 8, ""},
        {GREY4, 13, 5, ""},
        {GREY2, 11, 6, grey2_key},
        {GREY1, 19, 3, ""},
        {GREY1, 8, 2, trns(std::string("\0\x01", 2))},
        // interlaced: passes that are empty, one pixel, or cut at odd sizes
        {RGBA8, 1, 1, "", 256, 1, "01234", true},
        {RGBA8, 3, 2, "", 256, 1, "01234", true},
        {RGBA8, 37, 29, "", 256, 2, "01234", true},
        {RGB8, 9, 17, rgb_key, 256, 1, "4", true},
        {GREY_ALPHA8, 10, 10, "", 256, 1, "2", true},
        {RGB16, 13, 9, rgb16_key, 256, 1, "01234", true},
        {GREY1, 23, 11, "", 256, 1, "01234", true},
        {GREY2, 6, 7, grey2_key, 256, 1, "01234", true},
        {PALETTE4, 17, 13, chunk("PLTE", palette(12)) + trns("\x00\x40"), 12, 1, "01234", true},
        {PALETTE1, 5, 9, chunk("PLTE", palette(2)), 2, 1, "01234", true},
    };
    // Each case gets samples of its own, which stay the same from run to run. Inserting a case
    // changes the samples of those after it.
    unsigned seed = 1;
    for (const LayoutCase& c : cases) {
        const std::string file = layout_file(c, seed++);
        const std::string label = std::string(c.layout.name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                                  (c.interlace ? " interlaced" : "");
        EXPECT_TRUE(testing::same_pixels(read(file), reference(file))) << label;
    }
}

// Files that bend the rules but that libpng reads, with a warning at most.
TEST(PngReader, ReadsBentFilesAsLibpngDoes) {
    const std::string rgba = zlib(filtered(sample_rows(RGBA8, 5, 4, 256, 7), 4));
    const std::string head = ihdr(5, 4, 8, 6);
    // indices 0 to 9 against palettes of fewer colours
    const std::string indices = zlib(filtered(sample_rows(PALETTE8, 6, 5, 10, 8), 1));
    const std::string indices4 = zlib(filtered(sample_rows(PALETTE4, 6, 5, 16, 8), 1));
    std::string after_rows = filtered(sample_rows(RGBA8, 5, 4, 256, 7), 4);
    // Twice the rows in a single valid zlib stream: the first half fills the image and the second
    // is left over.
    const std::string extra = zlib(after_rows + after_rows);
    // For the IEND that carries data, the usual one is cut off by its 12 bytes and another chunk
    // put in its place.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a palette longer than 4 bits index", png_file(ihdr(6, 5, 4, 3), chunk("PLTE", palette(40)), indices4)},
        {"indices past the palette", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(4)), indices)},
        {"indices past the palette and its tRNS", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(6)) + trns("\x10\x20"), indices)},
        {"8-bit grey key with high bits", png_file(ihdr(6, 5, 8, 0), trns("\x7f\x28"), zlib(filtered(sample_rows(GREY8, 6, 5, 256, 4), 1)))},
        {"8-bit rgb key with high bits", png_file(ihdr(5, 4, 8, 2), trns("\x01\x28\x02\x3c\xff\x50"), zlib(filtered(sample_rows(RGB8, 5, 4, 256, 4), 3)))},
        {"PLTE in a grey image", png_file(ihdr(6, 5, 8, 0), chunk("PLTE", palette(3)), zlib(filtered(sample_rows(GREY8, 6, 5, 256, 4), 1)))},
        {"PLTE after the data of an rgb image", png_file(head, "", rgba, 1, chunk("PLTE", palette(3)))},
        {"PLTE not in threes in an rgb image", png_file(head, chunk("PLTE", "abcd"), rgba)},
        {"tRNS after the data", png_file(ihdr(5, 4, 8, 2), "", zlib(filtered(sample_rows(RGB8, 5, 4, 256, 4), 3)), 1, trns(std::string("\0\x28\0\x3c\0\x50", 6)))},
        {"two tRNS: the first counts", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(10)) + trns("\x10") + trns("\x20\x30"), indices)},
        {"tRNS before PLTE", png_file(ihdr(6, 5, 8, 3), trns("\x10") + chunk("PLTE", palette(10)), indices)},
        {"tRNS longer than the palette", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(3)) + trns("\x10\x20\x30\x40"), indices)},
        {"tRNS in an image with alpha", png_file(head, trns(std::string("\0\x28\0\x3c\0\x50", 6)), rgba)},
        {"more data than the image needs", png_file(head, "", extra)},
        {"IDAT again after other chunks, once the image is whole", png_file(head, "", rgba, 1, chunk("tEXt", "a") + chunk("IDAT", "junk"))},
        {"IEND with data", [&] { const std::string f = png_file(head, "", rgba); return f.substr(0, f.size() - 12) + chunk("IEND", "xy"); }()},
        {"a bad colour profile", png_file(head, chunk("iCCP", std::string("p\0\0\x01\x02", 5)), rgba)},
    };
    // `reference` also fails the test if libpng refuses a file, so a case belongs here only while
    // libpng reads it.
    for (const auto& c : cases) EXPECT_TRUE(testing::same_pixels(read(c.file), reference(c.file))) << c.name;
}

TEST(PngReader, HandsBackTheColourProfileAndTheOrientation) {
    const std::string rgba = zlib(filtered(sample_rows(RGBA8, 5, 4, 256, 7), 4));
    // Any bytes will do, since the test asks for the inflated content back and not for a usable
    // profile.
    const std::string profile = "not a real profile, but inflated whole";
    // A big-endian TIFF header whose directory, at offset 8, holds one entry: tag 0x0112,
    // orientation, a single 16-bit value of 6. Four zero bytes then say that no other directory
    // follows.
    const std::string exif = std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    // The iCCP data is a name ended by a zero byte, a zero for the compression method, and the
    // zlib stream.
    const std::string file = png_file(ihdr(5, 4, 8, 6), chunk("iCCP", std::string("ICC\0\0", 5) + zlib(profile)) + chunk("eXIf", exif), rgba);
    const png::Decoded d = png::read_png({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, [](Size) {});
    EXPECT_EQ(std::string(d.icc_profile.begin(), d.icc_profile.end()), profile);
    EXPECT_EQ(d.orientation, 6);
    EXPECT_FALSE(d.grey);
    // The last 30 bytes are missing: all of IEND, the CRC of IDAT and 14 bytes of its data. Size
    // and orientation must come from the chunks before the image data, without needing the rest.
    const png::Info info = png::read_png_info({reinterpret_cast<const uint8_t*>(file.data()), file.size() - 30});
    EXPECT_EQ(info.size, (Size{5, 4}));
    EXPECT_EQ(info.orientation, 6);
}

// Works on a copy, so the valid file a case starts from stays as it was.
std::string with_byte(std::string s, size_t at, char v) {
    s[at] = v;
    return s;
}

TEST(PngReader, RefusesMalformedFilesSayingWhy) {
    const std::string stream = zlib(filtered(sample_rows(RGBA8, 6, 5, 256, 3), 4));
    const std::string head = ihdr(6, 5, 8, 6);
    const std::string good = png_file(head, "", stream);
    // The starting file must decode; otherwise the cases derived from it could fail for a reason
    // other than their own.
    ASSERT_FALSE(read(good).empty());
    const std::string sig(good, 0, 8);
    const std::string idat = chunk("IDAT", stream), iend = chunk("IEND", "");
    std::string bad_filter_rows = filtered(sample_rows(RGBA8, 6, 5, 256, 3), 4);
    // A row takes 1 + 6 * 4 = 25 bytes, so this is the filter byte of row 2.
    bad_filter_rows[25 * 2] = 5;
    // in the band a worker thread takes, in a picture large enough to be shared among the cores
    std::string late_bad_filter = filtered(sample_rows(RGBA8, 300, 900, 256, 3), 4, "1");
    // A row takes 1 + 300 * 4 = 1201 bytes, so this is the filter byte of row 100. With filter 1
    // in all other rows, no row needs the one above it.
    late_bad_filter[1201 * 100] = 7;
    const auto rows_of = [](const Layout& l, int w, int h) { return sample_rows(l, w, h, 4, 3); };
    std::string bad_filter16 = filtered(rows_of(RGB16, 6, 5), 6);
    // A row takes 6 pixels of 6 bytes and a filter byte, 37 in all, so this is the filter byte of
    // row 3.
    bad_filter16[(6 * 6 + 1) * 3] = 9;
    std::string bad_pass_filter = interlaced(rows_of(RGBA8, 9, 9), 9, 32);
    bad_pass_filter[bad_pass_filter.size() - 37] = 6;  // the last pass's first row of 9 pixels
    // The last pass of a 9 x 9 picture holds rows 1, 3, 5 and 7, each of 1 + 9 * 4 = 37 bytes.
    // Dropping 37 bytes from the end leaves that pass one row short.
    const std::string short_pass = interlaced(rows_of(RGBA8, 9, 9), 9, 32);
    // The offsets count from the file's layout: signature 8, then IHDR 25. Byte 8 + 21 is the
    // first of IHDR's CRC, after length 4, name 4 and data 13; byte 8 + 25 + 12 is the fifth data
    // byte of IDAT. A change of one bit at either place makes that chunk's CRC disagree.
    struct Case {
        const char* name;
        std::string file;
        Fault fault;
        int runs = 1;  // a fault found on a worker thread must be found on every run
    } cases[] = {
        {"no signature", "GIF89a" + good.substr(6), Fault::no_signature},
        {"cut inside the data", good.substr(0, good.size() - 20), Fault::truncated},
        {"cut inside the last IDAT", good.substr(0, good.size() - 12 - 6), Fault::truncated},
        {"cut inside a chunk header", good.substr(0, 8 + 6), Fault::truncated},
        {"IDAT's CRC", with_byte(good, 8 + 25 + 12, char(good[8 + 25 + 12] ^ 4)), Fault::bad_crc},
        {"IHDR's CRC", with_byte(good, 8 + 21, char(good[8 + 21] ^ 1)), Fault::bad_crc},
        {"length past the end", sig + head + be32(0x7FFFFFF0) + "IDAT" + stream + iend, Fault::truncated},
        {"length beyond 2^31", sig + head + be32(0x80000000) + "IDAT" + stream + iend, Fault::chunk_length},
        {"IDAT before IHDR", sig + idat + head + iend, Fault::header_not_first},
        {"IHDR twice", sig + head + head + idat + iend, Fault::header_twice},
        {"short IHDR", sig + chunk("IHDR", std::string(12, '\x01')) + idat + iend, Fault::header_length},
        {"zero width", png_file(ihdr(0, 5, 8, 6), "", stream), Fault::bad_size},
        {"colour type 5", png_file(ihdr(6, 5, 8, 5), "", stream), Fault::bad_colour_type},
        {"depth 4 for RGBA", png_file(ihdr(6, 5, 4, 6), "", stream), Fault::bad_depth},
        {"interlace method 2", png_file(ihdr(6, 5, 8, 6, 2), "", stream), Fault::bad_interlace},
        {"no image data", sig + head + iend, Fault::no_data},
        {"IDATs apart", sig + head + chunk("IDAT", stream.substr(0, 9)) + chunk("tEXt", "a") + chunk("IDAT", stream.substr(9)) + iend, Fault::data_apart},
        {"palette image without PLTE", png_file(ihdr(6, 5, 8, 3), "", stream), Fault::palette_missing},
        {"PLTE twice", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(3)) + chunk("PLTE", palette(3)), stream), Fault::palette_twice},
        {"a second PLTE after the data", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(3)), stream, 1, chunk("PLTE", palette(3))), Fault::palette_twice},
        {"PLTE not in threes", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", "abcd"), stream), Fault::palette_length},
        {"PLTE of 257 colours", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", palette(257)), stream), Fault::palette_length},
        {"empty PLTE", png_file(ihdr(6, 5, 8, 3), chunk("PLTE", ""), stream), Fault::palette_length},
        {"unknown critical chunk", png_file(head, chunk("ABCD", "x"), stream), Fault::unknown_critical},
        {"chunk name not letters", png_file(head, chunk("a1cd", "x"), stream), Fault::chunk_name},
        {"data one row short", png_file(head, "", zlib(filtered(sample_rows(RGBA8, 6, 4, 256, 3), 4))), Fault::data_short},
        {"not a zlib stream", png_file(head, "", "\x01\x02\x03\x04\x05\x06"), Fault::data_broken},
        {"zlib checksum", png_file(head, "", with_byte(stream, stream.size() - 1, char(stream.back() ^ 1))), Fault::data_broken},
        {"a deflate block of the reserved type", png_file(head, "", std::string("\x78\x9c\x07\x00\x00\x00", 6)), Fault::data_broken},
        {"filter type 5", png_file(head, "", zlib(bad_filter_rows)), Fault::bad_filter},
        {"filter type 7 in a shared picture", png_file(ihdr(300, 900, 8, 6), "", zlib(late_bad_filter)), Fault::bad_filter, 20},
        {"16-bit, filter type 9", png_file(ihdr(6, 5, 16, 2), "", zlib(bad_filter16)), Fault::bad_filter, 20},
        {"16-bit, the last row missing", png_file(ihdr(6, 5, 16, 6), "", zlib(filtered(rows_of(RGBA16, 6, 4), 8))), Fault::data_short, 20},
        {"2-bit grey, the last row missing", png_file(ihdr(13, 5, 2, 0), "", zlib(filtered(rows_of(GREY2, 13, 4), 1))), Fault::data_short, 20},
        {"1-bit grey, cut in the data", png_file(ihdr(13, 5, 1, 0), "", zlib(filtered(rows_of(GREY1, 13, 5), 1))).substr(0, 8 + 25 + 14), Fault::truncated},
        {"interlaced, filter type 6 in the last pass", png_file(ihdr(9, 9, 8, 6, 1), "", zlib(bad_pass_filter)), Fault::bad_filter, 20},
        {"interlaced, the last pass short", png_file(ihdr(9, 9, 8, 6, 1), "", zlib(short_pass.substr(0, short_pass.size() - 37))), Fault::data_short},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // libpng must refuse the file too, so a case that libpng reads does not belong in this
        // list.
        EXPECT_FALSE(testing::libpng_decode(c.file)) << c.name << ": libpng reads it";
        std::string why;
        try {
            read(c.file);
            ADD_FAILURE() << c.name << " was decoded";
        } catch (const png::Error& e) {
            EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
            // Kept to be looked for in load_image's message below.
            why = e.what();
        }
        // The whole decoder names the file, gives the reader's reason and never falls back on it.
        const fs::path file = dir.path() / "broken.png";
        write_bytes(file, c.file);
        if (std::string(c.name) == "no signature") continue;  // not sniffed as a PNG at all
        // Only load_image is repeated; the direct read above runs once per case.
        for (int run = 0; run < c.runs; ++run) {
            try {
                load_image(file);
                ADD_FAILURE() << c.name << " was decoded by load_image, run " << run;
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("broken.png"), std::string::npos) << c.name << ": " << message;
                EXPECT_NE(message.find(why), std::string::npos) << c.name << ": " << message;
            }
        }
    }
}

// The texts quote what the file holds; every other fault's text is fixed.
TEST(PngReader, TellsTheUserWhyWithWhatTheFileHolds) {
    const std::string stream = zlib(filtered(sample_rows(RGBA8, 6, 5, 256, 3), 4));
    const std::string head = ihdr(6, 5, 8, 6);
    const std::string good = png_file(head, "", stream);
    // Apart from the missing signature, each text carries something from its file: a chunk's name,
    // the colour type with its depth, or width and height.
    const struct {
        std::string file;
        const char* text;
    } cases[] = {
        {"GIF89a" + good.substr(6), "PNG の形式が正しくありません（PNG の署名がありません）"},
        {with_byte(good, 8 + 21, char(good[8 + 21] ^ 1)), "PNG の形式が正しくありません（IHDR の CRC が一致しません）"},
        {png_file(head, chunk("ABCD", "x"), stream), "PNG の形式が正しくありません（未知の必須チャンク ABCD があります）"},
        {png_file(ihdr(6, 5, 4, 6), "", stream), "PNG の形式が正しくありません（色の種類 6 にビット深度 4 はありません）"},
        {png_file(ihdr(0, 5, 8, 6), "", stream), "PNG の形式が正しくありません（画像の大きさ 0 x 5 は不正です）"},
    };
    for (const auto& c : cases) {
        try {
            read(c.file);
            ADD_FAILURE() << c.text << ": decoded";
        } catch (const png::Error& e) {
            // The whole text must match, where the test above looks for parts of load_image's
            // message.
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(PngReader, WholeImageDataWithoutTheEndIsRead) {
    const std::string stream = zlib(filtered(sample_rows(RGB8, 7, 6, 256, 5), 3));
    const std::string whole = png_file(ihdr(7, 6, 8, 2), "", stream, 2, chunk("tEXt", std::string("Comment\0after the data", 22)));
    // Sizes of the two closing chunks, each with 12 bytes of length, name and CRC; the text holds
    // 22 bytes of data.
    const size_t iend = 12, text = 12 + 22;
    // The cuts drop IEND; IEND with the CRC and last data byte of the text chunk; and both chunks,
    // so that the file ends with its last IDAT.
    for (const size_t cut : {iend, iend + 5, iend + text}) {
        const std::string file = whole.substr(0, whole.size() - cut);
        // The cut file must give the pixels of the whole one, and below also what libpng makes of
        // the same cut file.
        EXPECT_TRUE(testing::same_pixels(read(file), reference(whole))) << "cut " << cut;
        EXPECT_TRUE(testing::same_pixels(read(file), reference(file))) << "cut " << cut;
    }
}

TEST(PngReader, SizeIsCheckedBeforeAnyPixelMemory) {
    // 100000 x 100000 RGBA would be 40 GB; the check refuses it from the header.
    const std::string file = png_file(ihdr(100000, 100000, 8, 6), "", zlib(std::string(10, '\0')));
    Size seen;
    // The data is only ten zero bytes, far too little for the image. The callback's own exception
    // must come out, not a fault about the data, which shows that the size is passed on first.
    EXPECT_THROW(png::read_png({reinterpret_cast<const uint8_t*>(file.data()), file.size()},
                               [&](Size s) {
                                   seen = s;
                                   throw std::length_error("too large");
                               }),
                 std::length_error);
    EXPECT_EQ(seen, (Size{100000, 100000}));
}

}  // namespace
}  // namespace orvane
