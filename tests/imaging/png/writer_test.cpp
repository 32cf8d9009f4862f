/*
 * Checks the PNG encoder by encoding generated pictures and reading the bytes back independently:
 * libvips decodes the pixels, while small helpers here split the file into chunks and inflate its
 * scanlines. The picture makers are deterministic for a given size and seed, so an expected file
 * can be made again by a second call. Later tests feed the encoder row by row or through a
 * throwing sink and compare with the one-call result. The SavePng tests work in a temporary folder
 * and check both the written bytes and what is left in the folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <libdeflate.h>
#include <vips/vips8>

#include "support/image_fixtures.h"
#include "imaging/png/filter.h"
#include "imaging/png/stream.h"
#include "imaging/png/reader.h"
#include "imaging/png/writer.h"
#include "platform/base/paths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Noise, ramps, flat areas and stripes with varied alpha in patches, so that
// different bands favour different filters.
Image mixed_image(int w, int h, unsigned seed) {
    // The generator is seeded by the caller and drawn from in row order, so the same size and seed
    // give the same picture each time.
    std::mt19937 rng(seed);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            // Patches are 53 pixels wide and 37 high and change kind along both axes: pixel (60,
            // 40) gives 1 + 1 = 2, a flat area. A picture of at most 53x37 lies wholly in the
            // first patch and is pure noise.
            switch ((y / 37 + x / 53) % 4) {
                case 0:
                    for (int c = 0; c < 4; ++c) p[c] = uint8_t(rng());
                    break;
                case 1:
                    // The casts wrap at 256, so the ramps restart instead of saturating: x = 300
                    // gives a red of 44.
                    p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = uint8_t(255 - x);
                    break;
                case 2:
                    p[0] = 12, p[1] = 200, p[2] = 99, p[3] = 255;
                    break;
                default:
                    // Stripes three pixels wide: x = 4 gives 4 / 3 % 2 = 1 and so 255, while x = 6
                    // gives 0 again.
                    p[0] = p[1] = p[2] = uint8_t((x / 3) % 2 * 255), p[3] = uint8_t(y * 7);
                    break;
            }
        }
    return img;
}

// Decodes PNG bytes with libvips, which checks every CRC and the Adler sum.
Image decode_png(const std::string& png) {
    // Warnings count as failures here, so a damaged file throws instead of yielding a partly
    // decoded picture.
    const vips::VImage v = vips::VImage::new_from_buffer(png, "", vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_WARNING));
    EXPECT_EQ(v.get_string("vips-loader"), std::string("pngload_buffer"));
    EXPECT_EQ(v.bands(), 4);
    EXPECT_EQ(v.format(), VIPS_FORMAT_UCHAR);
    Image out(v.width(), v.height());
    size_t size = 0;
    void* data = v.write_to_memory(&size);
    EXPECT_EQ(size, out.byte_size());
    // EXPECT_EQ does not stop the function on a mismatch, so the copy is limited to the smaller
    // size and stays inside both buffers.
    std::copy_n(static_cast<const uint8_t*>(data), std::min(size, out.byte_size()), out.data());
    // write_to_memory hands over a buffer allocated by GLib, which the caller has to release with
    // g_free.
    g_free(data);
    return out;
}

// Reads a big-endian number, the byte order PNG uses. Each char goes through uint8_t first,
// because a signed char of 0x80 or more would extend its sign over the higher bytes. The caller
// makes sure that four bytes exist from at onwards.
uint32_t be32_at(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// One chunk taken apart: its four-letter type, its payload without length or CRC, and whether the
// stored CRC matched the computed one.
struct Chunk {
    std::string type, data;
    bool crc_ok;
};

// Walks the chunks by their length fields, without looking for IEND. A bad CRC is only recorded in
// crc_ok, so a test has to check that field itself.
std::vector<Chunk> chunks_of(const std::string& png) {
    std::vector<Chunk> chunks;
    // The first 8 bytes are the PNG signature. Each chunk adds 12 bytes to its data: length, type
    // and CRC, four each. IHDR with 13 data bytes starts at 8, so the next chunk starts at 8 + 12
    // + 13 = 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t len = be32_at(png, at);
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the size len + 4.
        const bool crc_ok = libdeflate_crc32(0, png.data() + at + 4, len + 4) == be32_at(png, at + 8 + len);
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, len), crc_ok});
        at += 12 + len;
    }
    return chunks;
}

// The scanlines of an encoded image: its IDAT data inflated as one zlib
// stream, which checks the Adler-32 sum at its end.
std::vector<uint8_t> scanlines_of(const std::string& png, const Image& img) {
    // The zlib stream may be cut anywhere between IDAT chunks, so their data has to be joined in
    // file order before it is inflated.
    std::string z;
    for (const Chunk& c : chunks_of(png))
        if (c.type == "IDAT") z += c.data;
    // Each row is preceded by one filter-type byte, hence stride + 1 bytes a row.
    std::vector<uint8_t> raw((img.stride() + 1) * size_t(img.height()));
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // With no pointer for the actual size, libdeflate reports success only if the output fills the
    // buffer exactly. The result check below therefore also proves that the number of scanlines is
    // right.
    const libdeflate_result r = libdeflate_zlib_decompress(d, z.data(), z.size(), raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
    return raw;
}

// The filter-type byte of every row of an encoded image.
std::set<int> filters_used(const std::string& png, const Image& img) {
    const std::vector<uint8_t> raw = scanlines_of(png, img);
    std::set<int> used;
    // Row y starts at (stride + 1) * y, and its first byte is the filter type; the set keeps each
    // type once.
    for (int y = 0; y < img.height(); ++y) used.insert(raw[(img.stride() + 1) * size_t(y)]);
    return used;
}

// The small sizes cover a single pixel, a single column and a single row, where some or all
// neighbours used for prediction are absent. The two largest contain all four kinds of patch.
TEST(PngWriter, DecodesToTheSamePixels) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {33, 17}, {301, 129}, {517, 300}};
    unsigned seed = 1;
    for (const auto& [w, h] : sizes) {
        const Image img = mixed_image(w, h, seed++);
        const std::string png = encode_png(img);
        EXPECT_TRUE(testing::same_pixels(decode_png(png), img)) << w << "x" << h;
    }
}

// Artwork as illustrators export it: flat fills with anti-aliased edges, a
// smooth gradient, and a gradient-filled shape with a soft edge on a
// transparent background.
Image artwork(const std::string& kind, int w, int h) {
    static constexpr uint8_t FILLS[3][3] = {{250, 240, 220}, {30, 90, 160}, {200, 40, 60}};
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            // The distance from a point at 60% of the width and 40% of the height, as a share of
            // the diagonal. The farthest corner is at 0.6, which keeps the gradient's colours
            // below within 0 to 255.
            const double r = std::hypot(x - w * 0.6, y - h * 0.4) / std::hypot(w, h);
            // Multiplying by the diagonal turns the share back into pixels, so the edge is one
            // pixel wide at any size. At 640x400 the diagonal is about 754.7 and the radius about
            // 226.4; a pixel 226 away gets about 0.4.
            const double disc = std::clamp((0.3 - r) * std::hypot(w, h), 0.0, 1.0);  // 1 inside, a pixel of edge
            if (kind == "flat") {
                const uint8_t* fill = FILLS[(x / 40 + y / 30) % 3];
                // Blends the tile's colour towards a dark grey of 20 by the disc's coverage, so
                // edge pixels get values in between.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(fill[c] * (1 - disc) + 20 * disc);
                p[3] = 255;
            } else if (kind == "gradient") {
                p[0] = uint8_t(20 + 200 * r), p[1] = uint8_t(60 + 120.0 * y / h), p[2] = uint8_t(180 - 100 * r);
                p[3] = 255;
            } else {
                // Alpha has to be set first, because the colours on the next line depend on it:
                // where it rounds down to 0 they are 0 too, so the background is uniform.
                p[3] = uint8_t(255 * disc);
                p[0] = p[3] ? uint8_t(240.0 * x / w) : 0, p[1] = p[3] ? 120 : 0, p[2] = p[3] ? uint8_t(200 - 150.0 * y / h) : 0;
            }
        }
    return img;
}

// The last name is matched by no comparison in artwork; it takes the final else branch, as any
// other string would.
constexpr const char* ARTWORK[] = {"flat", "gradient", "transparent"};

TEST(PngWriter, ArtworkDecodesToTheSamePixels) {
    // The last height runs five rows past two whole filter bands, so the encoder has to deal with
    // more than full bands.
    const std::pair<int, int> sizes[] = {{1, 1}, {64, 48}, {300, 2 * png::FILTER_BAND + 5}};
    for (const char* kind : ARTWORK)
        for (const auto& [w, h] : sizes) {
            const Image img = artwork(kind, w, h);
            const std::string png = encode_png(img);
            EXPECT_TRUE(testing::same_pixels(decode_png(png), img)) << kind << " " << w << "x" << h;
            // and through our own reader, which load_image uses for such files
            const Image ours = png::read_png({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, [](Size) {}).pixels;
            EXPECT_TRUE(testing::same_pixels(ours, img)) << kind << " " << w << "x" << h;
        }
}

// libvips' writer at zlib's level 6 with a filter chosen per row: the
// settings most PNG writers use by default.
size_t conventional_png_size(const Image& img) {
    // libvips reads the pixels in place instead of copying them, so img has to stay alive until
    // the write below is done. The const_cast only fits the parameter type.
    const vips::VImage view = vips::VImage::new_from_memory(const_cast<uint8_t*>(img.data()), img.byte_size(),
                                                            img.width(), img.height(), 4, VIPS_FORMAT_UCHAR);
    void* buf = nullptr;
    size_t size = 0;
    // libvips allocates the output buffer and stores its address and size; only the size is
    // needed, so the buffer is freed at once.
    view.write_to_buffer(".png", &buf, &size,
                         vips::VImage::option()->set("compression", 6)->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
    g_free(buf);
    return size;
}

// Compares sizes only, since the test above has checked the pixels. An equal size passes.
TEST(PngWriter, ArtworkIsNoLargerThanAConventionalWriter) {
    for (const char* kind : ARTWORK) {
        const Image img = artwork(kind, 640, 400);
        EXPECT_LE(encode_png(img).size(), conventional_png_size(img)) << kind;
    }
}

// Noise above a smooth gradient: deeper searches cannot shrink noise, so
// its band keeps the fastest level; the gradient's gets a deeper one.
TEST(PngWriter, OnlyCompressibleBandsGetADeeperLevel) {
    const int w = 500;
    std::mt19937 rng(15);
    Image img(w, 2 * png::FILTER_BAND);
    // Fills exactly the first band, alpha included, by treating its rows as one run of bytes.
    std::generate_n(img.data(), img.stride() * png::FILTER_BAND, [&rng] { return uint8_t(rng()); });
    const Image below = artwork("gradient", w, png::FILTER_BAND);
    // The gradient has the same width and is one band high, so its whole buffer fits the second
    // band byte for byte.
    std::copy_n(below.data(), below.byte_size(), img.row(png::FILTER_BAND));
    const std::vector<png::BandCoding> coding = png::band_coding(img);
    // An ASSERT, because the next lines index both entries and must not run if one is missing.
    ASSERT_EQ(coding.size(), 2u);
    EXPECT_EQ(coding[0].level, 1);
    EXPECT_GT(coding[1].level, 1);
    EXPECT_TRUE(testing::same_pixels(decode_png(encode_png(img)), img));
}

// Scanlines of one filter for the whole image, compressed and wrapped by hand
// into the encoder's IHDR and an IEND.
std::string png_with_filter(const Image& img, png::Filter f) {
    // The same layout the encoder has to produce: a filter byte and then stride bytes for each
    // row.
    const size_t raw = (img.stride() + 1) * size_t(img.height());
    std::string lines(raw, '\0');
    png::filter_rows(img, 0, img.height(), f, reinterpret_cast<uint8_t*>(lines.data()));
    // The bound for a null compressor holds for every level, so compressing into this buffer
    // cannot run out of space. The string is then cut to the size really used.
    std::string z(libdeflate_zlib_compress_bound(nullptr, raw), '\0');
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    z.resize(libdeflate_zlib_compress(c, lines.data(), raw, z.data(), z.size()));
    libdeflate_free_compressor(c);

    // The signature takes 8 bytes and the IHDR chunk 12 + 13 = 25. Borrowing them keeps the size
    // and colour type in step with the picture.
    std::string out = encode_png(img).substr(0, 8 + 25);
    auto put = [&out](const std::string& type, const std::string& data) {
        // The length goes out highest byte first and counts the data alone: 0x1234 bytes are
        // written as 00 00 12 34.
        for (int s = 24; s >= 0; s -= 8) out += char(data.size() >> s);
        const std::string body = type + data;
        out += body;
        // Type and data are joined beforehand because the CRC runs over both of them.
        const uint32_t crc = libdeflate_crc32(0, body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) out += char(crc >> s);
    };
    put("IDAT", z);
    put("IEND", "");
    return out;
}

// The five filter types that PNG defines.
constexpr png::Filter ALL_FILTERS[] = {png::Filter::none, png::Filter::sub, png::Filter::up, png::Filter::average,
                                       png::Filter::paeth};

// Checks the filters one at a time, whichever the encoder would choose itself. At 131x90 the
// picture holds all four kinds of patch.
TEST(PngWriter, EveryRowFilterDecodes) {
    const Image img = mixed_image(131, 90, 9);
    for (png::Filter f : ALL_FILTERS)
        EXPECT_TRUE(testing::same_pixels(decode_png(png_with_filter(img, f)), img)) << "filter " << int(f);
}

// A band of two-colour dither, where filtering only adds symbols, above a
// band of a smooth noisy field, where predicting from neighbours pays.
Image dither_over_smooth(int w) {
    std::mt19937 rng(11);
    Image img(w, 2 * png::FILTER_BAND);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            if (y < png::FILTER_BAND) {
                // One random bit chooses between two whole pixels, since the green follows the
                // red: 230 goes with 115 and 40 with 20. Neighbours thus predict nothing, while
                // the unfiltered bytes take few values.
                const uint8_t v = rng() % 2 ? 230 : 40;
                p[0] = v, p[1] = uint8_t(v / 2), p[2] = 90, p[3] = 255;
            } else {
                const double v = 128 + 90 * std::sin(x / 23.0) * std::cos(y / 17.0);
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(v + c * 20 + int(rng() % 5));
                p[3] = 255;
            }
        }
    return img;
}

// Two different filter bytes show that the choice is not made once for the whole picture. The file
// must also be strictly smaller than each of the five made with a single filter, so picking the
// best one for all rows would not pass.
TEST(PngWriter, FiltersAreChosenPerBandByTheirResult) {
    const Image img = dither_over_smooth(400);
    const std::string png = encode_png(img);
    EXPECT_TRUE(testing::same_pixels(decode_png(png), img));
    EXPECT_GE(filters_used(png, img).size(), 2u);
    for (png::Filter f : ALL_FILTERS) EXPECT_LT(png.size(), png_with_filter(img, f).size()) << "filter " << int(f);
}

TEST(PngWriter, WritesOnlyTheCriticalChunks) {
    // The width is 10000, or 0x2710, which fills more than one byte of the header field and so
    // would expose a wrong byte order.
    const Image img = mixed_image(70000 / 7, 3, 4);
    const std::vector<Chunk> chunks = chunks_of(encode_png(img));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    // Skips the first and last chunk, checked above; comparing i + 1 avoids subtracting from an
    // unsigned size.
    for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT");
    const std::string& ihdr = chunks.front().data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(be32_at(ihdr, 0), 10000u);
    EXPECT_EQ(be32_at(ihdr, 4), 3u);
    // The length 5 is given because the text contains zero bytes; without it the string would end
    // after the second character.
    EXPECT_EQ(ihdr.substr(8), std::string("\x08\x06\x00\x00\x00", 5));  // 8-bit RGBA, not interlaced
}

// Tens of megabytes of scanlines: compressed in several parts on all cores,
// each its own IDAT chunk, joined into one zlib stream.
TEST(PngWriter, LargeImageStreamsInSeveralChunks) {
    const Image img = mixed_image(2000, 2400, 12);
    const std::string png = encode_png(img);
    EXPECT_TRUE(testing::same_pixels(decode_png(png), img));
    // The joined stream inflates, Adler-32 included, to each band filtered
    // with its chosen filter.
    const std::vector<png::BandCoding> coding = png::band_coding(img);
    // Each row takes 4 * 2000 + 1 bytes, so 2400 rows come to 19,202,400.
    std::vector<uint8_t> expected((img.stride() + 1) * size_t(img.height()));
    // Steps band by band, and the minimum cuts the last band at the picture's end. Dividing y by
    // the band height gives the index of that band's coding.
    for (int y = 0; y < img.height(); y += png::FILTER_BAND)
        png::filter_rows(img, y, std::min(img.height(), y + png::FILTER_BAND), coding[size_t(y / png::FILTER_BAND)].filter,
                         expected.data() + (img.stride() + 1) * size_t(y));
    EXPECT_TRUE(scanlines_of(png, img) == expected);

    const std::vector<Chunk> chunks = chunks_of(png);
    size_t idat = 0;
    for (const Chunk& c : chunks) {
        // The position is worked out from the element's address, which needs the loop variable to
        // be a reference into the vector.
        EXPECT_TRUE(c.crc_ok) << c.type << " chunk " << &c - chunks.data();
        idat += c.type == "IDAT";
    }
    EXPECT_GE(idat, 4u);
    EXPECT_EQ(chunks.back().type, "IEND");

    // Saving must give the same bytes as encoding in memory, even for a picture compressed in
    // parallel parts.
    TempDir dir;
    save_png(img, dir.path() / "large.png");
    EXPECT_EQ(read_bytes(dir.path() / "large.png"), png);
}

// Noise does not compress: the output comes closest to its bound.
TEST(PngWriter, NoiseStaysWithinTheBound) {
    std::mt19937 rng(14);
    // The tiny picture is mostly headers and checksums, so it tests the fixed part of the bound;
    // the large one tests the part that grows with the data.
    for (const auto& [w, h] : {std::pair{7, 3}, std::pair{1500, 1200}}) {
        Image img(w, h);
        std::generate_n(img.data(), img.byte_size(), [&rng] { return uint8_t(rng()); });
        const std::string png = encode_png(img);
        EXPECT_LE(png.size(), png::png_bound(img)) << w << "x" << h;
        EXPECT_TRUE(testing::same_pixels(decode_png(png), img)) << w << "x" << h;
    }
}

// The sink's own exception has to reach the caller, and the sink must not be called again after
// it: a fourth call would leave calls at 4. The picture is large so that the output takes at least
// three calls.
TEST(PngWriter, FailingSinkStopsTheEncoder) {
    const Image img = mixed_image(2000, 2400, 13);
    int calls = 0;
    auto sink = [&calls](std::string_view) {
        if (++calls == 3) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(png::write_png(img, sink), std::runtime_error);
    EXPECT_EQ(calls, 3);
}

// Encodes a picture through RowEncoder in steps of band rows. With lent set, the rows are passed
// as a reference to the image, otherwise as a plain pointer and a count.
std::string encoded_in_bands(const Image& img, int band, bool lent) {
    std::string out;
    // The sink appends to out by reference, so out is declared before the encoder and outlives it.
    png::RowEncoder encoder({img.width(), img.height()}, [&out](std::string_view bytes) { out += bytes; });
    for (int y = 0; y < img.height(); y += band) {
        // The last step may be shorter: 2400 rows in steps of 7 leave 6. Note that add_from takes
        // the end row, y + rows, while add takes the number of rows.
        const int rows = std::min(band, img.height() - y);
        if (lent)
            encoder.add_from(img, y + rows);
        else
            encoder.add(img.row(y), rows);
    }
    encoder.finish();
    return out;
}

// Rows handed over a few at a time cross the parts' and the filter bands'
// edges anywhere; the file must not change.
TEST(PngWriter, RowsHandedOverInBandsGiveTheSameFile) {
    const Image img = mixed_image(2000, 2400, 16);
    const std::string whole = encode_png(img);
    // Five chunks mean at least three IDAT ones between IHDR and IEND. Without this check the
    // comparison might never cross an edge between parts.
    ASSERT_GE(chunks_of(whole).size(), 5u);  // several parts
    // Runs from single rows to the whole picture in one step, each both lent and copied. The files
    // are compared inside EXPECT_TRUE, so a mismatch does not print megabytes of data.
    for (const int band : {1, 7, 128, 300, 2400})
        for (const bool lent : {false, true})
            EXPECT_TRUE(encoded_in_bands(img, band, lent) == whole) << band << " rows, " << (lent ? "lent" : "copied");
}

// An opaque picture written as RGB: colour type 2, three samples a pixel
// (libvips decodes it as such, every CRC and the Adler sum checked), the
// same file whether the rows come whole or in bands, across several parts.
TEST(PngWriter, AnOpaquePictureWritesAsRgb) {
    for (const auto& [w, h] : {std::pair{1, 1}, {9, 1}, {33, 17}, {2000, 2400}}) {
        Image img = mixed_image(w, h, 18);
        // Sets every fourth byte, the alpha, to 255, because an RGB file has no place to keep any
        // other value.
        for (size_t i = 3; i < img.byte_size(); i += 4) img.data()[i] = 255;
        const std::string png = encode_png(img, png::Channels::rgb);
        // Byte 25 is the colour type: 8 for the signature, 8 for the chunk's length and type, 4 +
        // 4 for width and height, and 1 for the bit depth.
        EXPECT_EQ(uint8_t(png[25]), 2) << w << "x" << h;
        EXPECT_LE(png.size(), png::png_bound(img, png::Channels::rgb));
        const vips::VImage v =
            vips::VImage::new_from_buffer(png, "", vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_WARNING));
        // The comparison below reads three bytes a pixel, so the test stops here if libvips
        // reports another number of bands.
        ASSERT_EQ(v.bands(), 3) << w << "x" << h;
        size_t size = 0;
        uint8_t* const rgb = static_cast<uint8_t*>(v.write_to_memory(&size));
        ASSERT_EQ(size, size_t(w) * size_t(h) * 3);
        size_t wrong = 0;
        // Pixel i starts at 3 * i in the decoded data and at 4 * i in the source, whose alpha is
        // left out. Mismatches are counted so that a failure gives one message rather than
        // millions.
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) wrong += !std::equal(rgb + 3 * i, rgb + 3 * i + 3, img.data() + 4 * i);
        g_free(rgb);
        EXPECT_EQ(wrong, 0u) << w << "x" << h;
        for (const bool lent : {false, true}) {
            std::string banded;
            png::RowEncoder encoder({w, h}, [&banded](std::string_view bytes) { banded += bytes; }, png::Channels::rgb);
            // The tall picture is handed over in eight steps of 300 rows, the small ones in a
            // single step.
            for (int y = 0; y < h; y += 300) {
                const int rows = std::min(300, h - y);
                if (lent) encoder.add_from(img, y + rows);
                else encoder.add(img.row(y), rows);
            }
            encoder.finish();
            EXPECT_TRUE(banded == png) << w << "x" << h << (lent ? " lent" : " copied");
        }
    }
}

// Both refusals must leave the encoder usable. With 19 of 20 rows given, finish throws; two more
// rows would make 21 and are refused as a whole, not cut to one. The missing row is then still
// accepted and finish succeeds.
TEST(PngWriter, RowEncoderRefusesMissingAndExtraRows) {
    const Image img = mixed_image(30, 20, 17);
    png::RowEncoder encoder({30, 20}, [](std::string_view) {});
    encoder.add(img.data(), 19);
    EXPECT_THROW(encoder.finish(), std::logic_error);
    EXPECT_THROW(encoder.add(img.data(), 2), std::logic_error);
    encoder.add(img.row(19), 1);
    encoder.finish();
}

// PNG does not allow a width or height of zero, so there is no valid file to return.
TEST(PngWriter, EmptyImageIsRefused) { EXPECT_THROW(encode_png(Image()), std::invalid_argument); }

// Lists names of direct entries only, without going into subfolders. The order of a directory
// iterator is unspecified, which does not matter here because the callers expect a single entry.
std::vector<fs::path> listing(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
}

TEST(SavePng, WritesTheFileAndNothingElse) {
    TempDir dir;
    // A name outside ASCII checks that the path survives the way to the file system.
    const fs::path file = dir.path() / platform::path_from_utf8("透かし_wm.png");
    const Image img = mixed_image(40, 30, 5);
    save_png(img, file, false);
    EXPECT_EQ(read_bytes(file), encode_png(img));
    // The listing would also show a temporary file left beside the target.
    EXPECT_EQ(listing(dir.path()), std::vector<fs::path>{file.filename()});
}

TEST(SavePng, ReplacesOnlyWhenAllowed) {
    TempDir dir;
    const fs::path file = dir.path() / "out.png";
    // The two pictures differ in size and seed, so their files cannot be mistaken for each other.
    const Image first = mixed_image(20, 10, 6), second = mixed_image(21, 11, 7);
    save_png(first, file);

    try {
        save_png(second, file, false);
        FAIL() << "an existing file was replaced";
    } catch (const std::system_error& e) {
        // The code has to be the precise reason, and the message has to name the file.
        EXPECT_EQ(e.code(), std::errc::file_exists);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // The refused save must leave the old contents whole and no second file in the folder.
    EXPECT_EQ(read_bytes(file), encode_png(first));
    EXPECT_EQ(listing(dir.path()), std::vector<fs::path>{"out.png"});

    save_png(second, file, true);
    EXPECT_EQ(read_bytes(file), encode_png(second));
    EXPECT_EQ(listing(dir.path()), std::vector<fs::path>{"out.png"});
}

TEST(SavePng, FailureNamesTheFileAndLeavesNothingBehind) {
    TempDir dir;
    const fs::path inside_missing = dir.path() / "no such folder" / "out.png";
    try {
        save_png(mixed_image(5, 5, 8), inside_missing);
        FAIL() << "saved into a missing folder";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find(inside_missing.string()), std::string::npos) << e.what();
    }
    // The target is a folder: the temporary file is written, the rename fails.
    const fs::path folder_target = dir.path() / "taken.png";
    fs::create_directory(folder_target);
    // An entry inside makes the folder non-empty, so it cannot simply be removed to make room for
    // the file.
    fs::create_directory(folder_target / "keep");
    // Replacing is allowed here, so the error cannot come from the check for an existing file.
    EXPECT_THROW(save_png(mixed_image(5, 5, 8), folder_target, true), std::system_error);
    // One entry shows that the temporary file is gone and that the first save did not create the
    // missing folder.
    EXPECT_EQ(listing(dir.path()), std::vector<fs::path>{"taken.png"});
}

}  // namespace
}  // namespace orvane
