/*
 * Stores small images built in memory as files in many formats, some through libvips and some byte
 * by byte, and checks what the decoders make of them. Tables of cases pair a writer with the
 * result it should lead to, and the tests walk these tables with the same source images and
 * comparison helpers. The later tests cover colour profiles, pages, EXIF orientation, unreadable
 * or oversized files, long rows and file names. The files live in a TempDir made by each test that
 * needs one, so a file has to be written before its loader runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <libdeflate.h>
#include <vips/vips8>

#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "imaging/decode.h"
#include "platform/base/paths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::pixel;
using testing::rgb_of;
using testing::vips_view;
using vips::VImage;

// A 4 x 3 pattern with opaque primaries, white, black, a grey and some
// partly or fully transparent pixels.
Image pattern() {
    // Each value packs red in its lowest byte and alpha in its highest, so rgba(200, 40, 90, 0)
    // unpacks below to the bytes 200, 40, 90, 0.
    const uint32_t px[12] = {rgba(255, 0, 0),       rgba(0, 255, 0),      rgba(0, 0, 255),      rgba(255, 255, 255),
                             rgba(0, 0, 0),         rgba(128, 128, 128),  rgba(200, 40, 90, 0), rgba(10, 20, 30, 128),
                             rgba(255, 255, 0, 77), rgba(0, 255, 255, 255), rgba(90, 90, 90, 1), rgba(255, 0, 255, 200)};
    Image img(4, 3);
    // Pixels go in row by row: index i lands at x = i % 4, y = i / 4, so i = 6 is the pixel at (2,
    // 1).
    for (int i = 0; i < 12; ++i)
        for (int c = 0; c < 4; ++c) img.data()[i * 4 + c] = uint8_t(px[i] >> (8 * c));
    return img;
}

// Colours that every storage keeps within a few levels, CMYK included.
Image muted_pattern() {
    const uint32_t px[12] = {rgba(200, 150, 120), rgba(90, 120, 160), rgba(128, 128, 128), rgba(240, 240, 240),
                             rgba(40, 40, 40),    rgba(160, 90, 80),  rgba(100, 150, 100), rgba(180, 170, 90),
                             rgba(60, 80, 120),   rgba(220, 200, 180), rgba(120, 100, 140), rgba(90, 60, 50)};
    Image img(4, 3);
    for (int i = 0; i < 12; ++i)
        for (int c = 0; c < 4; ++c) img.data()[i * 4 + c] = uint8_t(px[i] >> (8 * c));
    return img;
}

// The braces build a string of exactly four chars, so zero bytes are kept: 54 becomes 36 00 00 00
// in hex.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A 24-bit bottom-up BMP of the opaque colours of `img`, written byte by byte.
std::string bmp24(const Image& img) {
    const int w = img.width(), h = img.height();
    // BMP rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes of colour and
    // (15 + 3) / 4 * 4 = 16 in the file, one of them padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string px;
    // A positive height in the header means that the bottom row is stored first, hence the walk
    // from h - 1 down.
    for (int y = h - 1; y >= 0; --y) {
        // BMP stores blue, green, red, so the channels are taken in reverse order and alpha is
        // dropped.
        for (int x = 0; x < w; ++x) px += {char(img.at(x, y)[2]), char(img.at(x, y)[1]), char(img.at(x, y)[0])};
        px.append(size_t(stride - w * 3), '\0');
    }
    // The 54 bytes before the pixels are the 14-byte file header and the 40-byte info header. A 4
    // x 3 image has 36 pixel bytes, so the size field says 90.
    std::string f = "BM" + le32(uint32_t(54 + px.size())) + le32(0) + le32(54);
    // The explicit length 4 keeps the zero bytes of the literal, which would otherwise end the
    // string early.
    f += le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + std::string("\x01\x00\x18\x00", 4) + le32(0) +
         le32(uint32_t(px.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return f + px;
}

// Expected decoding of the stored pattern. The colour of a fully transparent
// pixel is not kept by every encoder and does not count.
enum class Expect {
    exact,         // every channel as in the pattern
    opaque,        // the pattern's colours, alpha 255
    grey,          // the pattern's grey level (the red channel), alpha 255
    grey_alpha,    // the grey level with the pattern's alpha
    close_opaque,  // lossy or colour-managed: muted_pattern() within a tolerance, alpha 255
};

// One way to store an image. `expect` settles two things: which source pattern is handed to
// `write`, and how strictly the decoded pixels are compared with it. The extension of `file` also
// matters, because libvips picks or checks nothing else in the name.
struct DecodeCase {
    const char* name;
    const char* file;
    std::function<void(const Image&, const fs::path&)> write;
    Expect expect;
};

// Built on the first call and shared by the tests that loop over it, so a row added here is tested
// both from the file and from bytes read earlier.
const std::vector<DecodeCase>& decode_cases() {
    static const std::vector<DecodeCase> cases = {
        {"rgba png", "a.png", [](const Image& img, const fs::path& p) { vips_view(img).pngsave(platform::utf8_of(p).c_str()); },
         Expect::exact},
        {"rgb png", "b.png",
         [](const Image& img, const fs::path& p) { rgb_of(vips_view(img)).pngsave(platform::utf8_of(p).c_str()); },
         Expect::opaque},
        {"grey png", "c.png",
         [](const Image& img, const fs::path& p) {
             // Band 0 is red, which stands for the grey level. The interpretation is set to match
             // the single band that is left.
             vips_view(img).extract_band(0).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)).pngsave(platform::utf8_of(p).c_str());
         },
         Expect::grey},
        {"grey + alpha png", "d.png",
         [](const Image& img, const fs::path& p) {
             // Red and alpha become a two-band image; grey_alpha later compares with these same
             // two channels.
             VImage v = vips_view(img);
             v.extract_band(0).bandjoin(v.extract_band(3))
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                 .pngsave(platform::utf8_of(p).c_str());
         },
         Expect::grey_alpha},
        {"palette png with transparency", "e.png",
         [](const Image& img, const fs::path& p) {
             // The twelve pixels fit easily into a 256-entry palette. Dithering is off because it
             // would spread errors to neighbouring pixels, and this case demands exact values.
             vips_view(img).pngsave(platform::utf8_of(p).c_str(), VImage::option()->set("palette", true)->set("dither", 0.0)->set("Q", 100));
         },
         Expect::exact},
        {"16-bit rgba png", "f.png",
         [](const Image& img, const fs::path& p) {
             (vips_view(img).cast(VIPS_FORMAT_USHORT) * 257)
                 .cast(VIPS_FORMAT_USHORT)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                 .pngsave(platform::utf8_of(p).c_str(), VImage::option()->set("bitdepth", 16));
         },
         Expect::exact},
        {"16-bit grey png", "g.png",
         [](const Image& img, const fs::path& p) {
             (vips_view(img).extract_band(0).cast(VIPS_FORMAT_USHORT) * 257)
                 .cast(VIPS_FORMAT_USHORT)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16))
                 .pngsave(platform::utf8_of(p).c_str(), VImage::option()->set("bitdepth", 16));
         },
         Expect::grey},
        {"lossless webp", "h.webp",
         [](const Image& img, const fs::path& p) {
             // Lossless storage alone keeps the visible pixels; "exact" also keeps the colours
             // under alpha 0, which the comparison leaves out.
             vips_view(img).webpsave(platform::utf8_of(p).c_str(), VImage::option()->set("lossless", true)->set("exact", true));
         },
         Expect::exact},
        {"rgba tiff", "i.tif", [](const Image& img, const fs::path& p) { vips_view(img).tiffsave(platform::utf8_of(p).c_str()); },
         Expect::exact},
        {"16-bit rgb tiff", "j.tiff",
         [](const Image& img, const fs::path& p) {
             (rgb_of(vips_view(img)).cast(VIPS_FORMAT_USHORT) * 257)
                 .cast(VIPS_FORMAT_USHORT)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                 .tiffsave(platform::utf8_of(p).c_str());
         },
         Expect::opaque},
        {"24-bit bmp", "k.bmp",
         [](const Image& img, const fs::path& p) { write_bytes(p, bmp24(img)); }, Expect::opaque},
        {"jpeg", "l.jpg",
         [](const Image& img, const fs::path& p) {
             // The colour changes from pixel to pixel here, so chroma stored at half resolution
             // would mix neighbours. Full resolution and Q 100 keep the error small enough for the
             // tolerance.
             rgb_of(vips_view(img))
                 .jpegsave(platform::utf8_of(p).c_str(), VImage::option()->set("Q", 100)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
         },
         Expect::close_opaque},
        {"cmyk jpeg", "m.jpeg",
         [](const Image& img, const fs::path& p) {
             // The transform to CMYK and back through profiles is not exact, and JPEG adds its own
             // loss, hence the muted colours and the tolerance.
             rgb_of(vips_view(img)).icc_transform("cmyk")
                 .jpegsave(platform::utf8_of(p).c_str(), VImage::option()->set("Q", 100));
         },
         Expect::close_opaque},
        {"cmyk tiff", "n.tif",
         [](const Image& img, const fs::path& p) {
             // TIFF storage adds no JPEG loss here, yet the colour conversion still rounds, so the
             // comparison stays tolerant.
             rgb_of(vips_view(img)).icc_transform("cmyk").tiffsave(platform::utf8_of(p).c_str());
         },
         Expect::close_opaque},
        {"display p3 png", "o.png",
         [](const Image& img, const fs::path& p) {
             // The stored numbers are Display P3 values. They match the source again when the
             // decoder converts them to sRGB.
             rgb_of(vips_view(img)).icc_transform("p3").pngsave(platform::utf8_of(p).c_str());
         },
         Expect::close_opaque},
    };
    return cases;
}

// The grey writers store the red channel, so the expected level is read from there and not from a
// luminance formula.
uint8_t grey_of(const Image& img, int x, int y) { return img.at(x, y)[0]; }

// Compares every pixel by the rule of `expect`. For a source pixel (10, 20, 30, 128), exact wants
// it unchanged, opaque wants (10, 20, 30, 255), grey wants (10, 10, 10, 255) and grey_alpha wants
// (10, 10, 10, 128).
void expect_decoded(const Image& src, const Image& out, Expect expect, const char* name) {
    // A wrong size ends this helper before the loops, which index `out` by the source's
    // coordinates. The calling test goes on with its next case.
    ASSERT_EQ(out.width(), src.width()) << name;
    ASSERT_EQ(out.height(), src.height()) << name;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const uint8_t* s = src.at(x, y);
            const uint8_t* o = out.at(x, y);
            const uint8_t g = grey_of(src, x, y);
            switch (expect) {
                case Expect::exact:
                    // With alpha 0 the colour is free: for the source pixel (200, 40, 90, 0) just
                    // the alpha of the result is checked.
                    if (s[3] == 0)
                        EXPECT_EQ(o[3], 0) << name << " at " << x << "," << y;
                    else
                        EXPECT_EQ(pixel(out, x, y), pixel(src, x, y)) << name << " at " << x << "," << y;
                    break;
                case Expect::opaque: EXPECT_EQ(pixel(out, x, y), rgba(s[0], s[1], s[2])) << name << " at " << x << "," << y; break;
                case Expect::grey: EXPECT_EQ(pixel(out, x, y), rgba(g, g, g)) << name << " at " << x << "," << y; break;
                case Expect::grey_alpha:
                    EXPECT_EQ(pixel(out, x, y), rgba(g, g, g, s[3])) << name << " at " << x << "," << y;
                    break;
                case Expect::close_opaque:
                    // The tolerance holds for each channel by itself, so a source level of 200
                    // accepts 188 to 212.
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(o[c], s[c], 12) << name << " at " << x << "," << y << " channel " << c;
                    EXPECT_EQ(o[3], 255) << name;
                    break;
            }
        }
}

TEST(DecodeImage, EveryStoredVariantBecomesEightBitRgba) {
    TempDir dir;
    const Image sharp = pattern(), muted = muted_pattern();
    for (const DecodeCase& c : decode_cases()) {
        // The source must suit the expectation: the saturated primaries of pattern() are not meant
        // for the tolerant cases.
        const Image& src = c.expect == Expect::close_opaque ? muted : sharp;
        const fs::path file = dir.path() / c.file;
        c.write(src, file);
        // These files are written without an orientation of their own, so both loaders have to
        // give the same picture.
        expect_decoded(src, load_image(file), c.expect, c.name);
        expect_decoded(src, load_watermark_file(file), c.expect, c.name);
    }
}

// A file read once decodes from its bytes as the file itself does, also
// after the file has gone.
TEST(DecodeImage, AFileReadOnceDecodesLikeTheFile) {
    TempDir dir;
    const Image sharp = pattern(), muted = muted_pattern();
    for (const DecodeCase& c : decode_cases()) {
        const fs::path file = dir.path() / c.file;
        c.write(c.expect == Expect::close_opaque ? muted : sharp, file);
        // The reference results must be taken now, while the file still exists.
        const Size size = image_file_size(file);
        const Image full = load_image(file), reduced = load_image_reduced(file, 2);
        const EncodedImage read(file);
        // Removing the file before any decoding proves that `read` works from the bytes it took in
        // its constructor.
        fs::remove(file);
        EXPECT_EQ(read.size(), size) << c.name;
        // The reference is the decoded file and not the source pattern, so lossy cases need no
        // tolerance here.
        EXPECT_TRUE(testing::same_pixels(read.decode(), full)) << c.name;
        EXPECT_TRUE(testing::same_pixels(read.decode_reduced(2), reduced)) << c.name;
    }
}

TEST(DecodeImage, EmbeddedProfileIsConvertedToSrgb) {
    // Pure red stored in Display P3 has values far from (255, 0, 0); read as
    // sRGB without the profile it would come out as a dull red.
    TempDir dir;
    const Image red(8, 8, rgba(255, 0, 0));
    const fs::path file = dir.path() / "p3.png";
    rgb_of(vips_view(red)).icc_transform("p3").pngsave(platform::utf8_of(file).c_str());
    const VImage stored = VImage::new_from_file(platform::utf8_of(file).c_str());
    // The next two checks guard the test itself: without an embedded profile, or with red stored
    // near 255, a loader that ignores profiles could pass.
    ASSERT_TRUE(stored.get_typeof(VIPS_META_ICC_NAME));
    ASSERT_LT(stored.getpoint(0, 0)[0], 240);
    const Image out = load_image(file);
    // The bounds leave a few levels for rounding in the conversion to P3 and back.
    EXPECT_GE(out.at(4, 4)[0], 250);
    EXPECT_LE(out.at(4, 4)[1], 8);
    EXPECT_LE(out.at(4, 4)[2], 8);
}

TEST(DecodeImage, OnlyTheFirstPageOfAMultiPageFileIsRead) {
    TempDir dir;
    const Image red(6, 4, rgba(255, 0, 0)), blue(6, 4, rgba(0, 0, 255));
    const fs::path file = dir.path() / "pages.tif";
    // The two 6 x 4 pictures are stacked into one of 6 x 8. The copy gives an image of its own
    // whose metadata may be changed.
    VImage pages = vips_view(red).join(vips_view(blue), VIPS_DIRECTION_VERTICAL).copy();
    // A page height of 4 makes the TIFF writer split the 8 rows into two pages, red first.
    pages.set(VIPS_META_PAGE_HEIGHT, 4);
    pages.tiffsave(platform::utf8_of(file).c_str());
    const Image out = load_image(file);
    // A height of 8 would mean that both pages were joined; a blue pixel below would mean that the
    // wrong page was read.
    ASSERT_EQ(out.height(), 4);
    EXPECT_EQ(pixel(out, 5, 3), rgba(255, 0, 0));
}

// Quadrant colours of a 32 x 16 JPEG as stored: red, green / blue, white.
constexpr uint32_t RED = rgba(255, 0, 0), GREEN = rgba(0, 255, 0), BLUE = rgba(0, 0, 255), WHITE = rgba(255, 255, 255);

// The four colours differ, so each of the eight EXIF turns and mirrorings gives its own
// arrangement of corners.
Image quadrants() {
    Image img(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = y < 8 ? (x < 16 ? RED : GREEN) : (x < 16 ? BLUE : WHITE);
            for (int k = 0; k < 4; ++k) img.at(x, y)[k] = uint8_t(c >> (8 * k));
        }
    return img;
}

// The nearest of the four quadrant colours.
uint32_t nearest(const Image& img, int x, int y) {
    uint32_t best = 0;
    // The start value exceeds any possible distance, which is at most 3 * 255 = 765, so the first
    // colour is taken at once.
    int best_d = 1 << 30;
    for (uint32_t c : {RED, GREEN, BLUE, WHITE}) {
        int d = 0;
        // The distance is the sum of the channel differences. A JPEG pixel (250, 8, 3) is 5 + 8 +
        // 3 = 16 from red but 504 from white, so it counts as red.
        for (int k = 0; k < 3; ++k) d += std::abs(int(img.at(x, y)[k]) - int((c >> (8 * k)) & 255));
        if (d < best_d) best = c, best_d = d;
    }
    return best;
}

// The corner colours expected once the orientation is applied. With 6, a quarter turn clockwise,
// the stored bottom-left blue comes to the top left.
struct OrientationCase {
    int orientation;
    uint32_t top_left, top_right, bottom_left, bottom_right;
};

// A PNG of `img` with an eXIf chunk (big-endian TIFF, one entry) after IHDR.
std::string png_with_orientation(const Image& img, int orientation) {
    const std::string png = encode_png(img);
    // The length 19 is explicit because the literal contains zero bytes. With the orientation byte
    // and six zeros the chunk data is 26 bytes long.
    const std::string exif = std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + char(orientation) +
                             std::string(6, '\0');
    const std::string body = "eXIf" + exif;
    // A PNG checksum covers the chunk type and its data but not the length field, so it is taken
    // over `body`.
    const uint32_t crc = libdeflate_crc32(0, body.data(), body.size());
    const auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, which has to stay
    // first. The length field counts the data without the four type bytes.
    return png.substr(0, 33) + be32(uint32_t(exif.size())) + body + be32(crc) + png.substr(33);
}

TEST(DecodeImage, ExifOrientationTurnsThePhotoUpright) {
    const OrientationCase cases[] = {
        {1, RED, GREEN, BLUE, WHITE},  {2, GREEN, RED, WHITE, BLUE}, {3, WHITE, BLUE, GREEN, RED},
        {4, BLUE, WHITE, RED, GREEN},  {5, RED, BLUE, GREEN, WHITE}, {6, BLUE, RED, WHITE, GREEN},
        {7, WHITE, GREEN, BLUE, RED},  {8, GREEN, WHITE, RED, BLUE},
    };
    TempDir dir;
    const Image stored = quadrants();
    for (const char* extension : {".jpg", ".png"})
    for (const OrientationCase& c : cases) {
        const fs::path file = dir.path() / (std::to_string(c.orientation) + extension);
        // `extension` is a plain pointer; comparing with a std::string compares the text and not
        // the addresses.
        if (extension == std::string(".png")) {
            write_bytes(file, png_with_orientation(stored, c.orientation));
        } else {
            // The orientation is set on a copy, then written by the JPEG saver as metadata; the
            // pixels themselves stay unturned.
            VImage v = rgb_of(vips_view(stored)).copy();
            v.set(VIPS_META_ORIENTATION, c.orientation);
            v.jpegsave(platform::utf8_of(file).c_str(), VImage::option()->set("Q", 95));
        }

        const Image out = load_image(file);
        // Orientations 5 to 8 include a quarter turn, so the stored 32 x 16 comes out as 16 x 32.
        const bool swapped = c.orientation >= 5;
        // The size read from the file must already be the upright one, in agreement with the
        // decoded image.
        EXPECT_EQ(image_file_size(file), (Size{out.width(), out.height()})) << c.orientation << extension;
        ASSERT_EQ(out.width(), swapped ? 16 : 32) << c.orientation;
        ASSERT_EQ(out.height(), swapped ? 32 : 16) << c.orientation;
        // Samples lie two pixels in from the corners, well away from the quadrant borders where
        // JPEG may blend colours. An unswapped image gives r = 29 and b = 13.
        const int r = out.width() - 3, b = out.height() - 3;
        EXPECT_EQ(nearest(out, 2, 2), c.top_left) << c.orientation;
        EXPECT_EQ(nearest(out, r, 2), c.top_right) << c.orientation;
        EXPECT_EQ(nearest(out, 2, b), c.bottom_left) << c.orientation;
        EXPECT_EQ(nearest(out, r, b), c.bottom_right) << c.orientation;

        // A watermark file is taken as stored.
        const Image as_stored = load_watermark_file(file);
        // The size stays 32 x 16 for all orientations, and two opposite corners keep their stored
        // colours.
        ASSERT_EQ(as_stored.width(), 32) << c.orientation;
        EXPECT_EQ(nearest(as_stored, 2, 2), RED) << c.orientation;
        EXPECT_EQ(nearest(as_stored, 29, 13), WHITE) << c.orientation;
    }
}

// A file that fails to decode, and a word its message must contain besides
// the file's name.
struct FailureCase {
    // `make` creates the broken file at the given path, or nothing at all. An empty `reason` is
    // found in any message, so such a case checks the file name alone.
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

// Keeps the first two thirds, rounded down. The 90-byte BMP of pattern() is cut to 60 bytes: its
// headers and 6 bytes of pixels.
std::string truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() * 2 / 3); }

std::string encoded(const char* suffix) {
    // The fixed seed gives the same noise each time. Noise compresses badly, so the files stay
    // large and the cut falls well inside the pixel data.
    std::mt19937 rng(5);
    Image noise(96, 64);
    for (size_t i = 0; i < noise.byte_size(); ++i) noise.data()[i] = uint8_t(rng());
    size_t size = 0;
    void* data = nullptr;
    // libvips allocates the buffer and hands it over, so it is copied into the string and then
    // released with g_free.
    vips_view(noise).write_to_buffer(suffix, &data, &size);
    std::string bytes(static_cast<const char*>(data), size);
    g_free(data);
    return bytes;
}

TEST(DecodeImage, UnreadableFilesFailWithAMessageNamingThem) {
    const FailureCase cases[] = {
        {"missing file", "missing.png", [](const fs::path&) {}, "ファイルがありません"},
        {"folder", "folder.png", [](const fs::path& p) { fs::create_directory(p); }, "フォルダ"},
#ifndef _WIN32
        // A pipe would keep the reader waiting for a writer for ever.
        {"pipe", "pipe.png", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, "通常のファイルではありません"},
#endif
        {"link loop", "loop.png", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "リンクが循環"},
        {"text named .png", "notes.png", [](const fs::path& p) { write_bytes(p, "just some text\n"); }, "いずれでもありません"},
        {"empty file", "empty.jpg", [](const fs::path& p) { write_bytes(p, ""); }, "いずれでもありません"},
        {"truncated png", "cut.png", [](const fs::path& p) { write_bytes(p, truncated(encoded(".png"))); }, ""},
        {"truncated jpeg", "cut.jpg", [](const fs::path& p) { write_bytes(p, truncated(encoded(".jpg[Q=95]"))); }, "JPEG のデータが途中で切れています ("},
        {"truncated webp", "cut.webp", [](const fs::path& p) { write_bytes(p, truncated(encoded(".webp"))); }, "WebP のデータが途中で切れています ("},
        {"truncated tiff", "cut.tif", [](const fs::path& p) { write_bytes(p, truncated(encoded(".tif"))); }, "TIFF のデータが途中で切れています ("},
        {"truncated bmp", "cut.bmp", [](const fs::path& p) { write_bytes(p, truncated(bmp24(pattern()))); }, ""},
    };
    TempDir dir;
    // The non-ASCII folder name makes the check on the message also cover the UTF-8 form of the
    // path.
    const fs::path folder = dir.path() / platform::path_from_utf8("壊れた画像");
    fs::create_directory(folder);
    // Every run fails (decoding runs on several threads), and the message of
    // one file carries nothing of the file before.
    std::string previous_reason = "none yet";
    for (int run = 0; run < 10; ++run)
        for (const FailureCase& c : cases) {
            const fs::path file = folder / c.file;
            // The files are made once; later runs read the same ones again, and creating the
            // folder, pipe or link twice is avoided.
            if (run == 0) c.make(file);
            // The unary plus turns each lambda into a plain function pointer. All three then share
            // one type, which the braced list needs.
            for (auto load : {+[](const fs::path& p) { return load_image(p); }, +[](const fs::path& p) { return load_watermark_file(p); },
                              +[](const fs::path& p) { return EncodedImage(p).decode(); }}) {
                try {
                    load(file);
                    // Reached when no exception was thrown. It records the failure and lets the
                    // remaining cases run.
                    ADD_FAILURE() << c.name << " was decoded on run " << run;
                } catch (const std::runtime_error& e) {
                    const std::string message = e.what();
                    EXPECT_NE(message.find(platform::utf8_of(file)), std::string::npos) << c.name << ": " << message;
                    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
                    // The reason starts three bytes after the path, behind the separator.
                    const std::string why = message.substr(message.find(platform::utf8_of(file)) + platform::utf8_of(file).size() + 3);
                    // Neighbouring loads often fail for the same reason, and then finding it again
                    // is right. A differing reason must not show up in the new message.
                    if (why != previous_reason) {
                        EXPECT_EQ(message.find(previous_reason), std::string::npos) << c.name << ": " << message;
                    }
                    // Carried over loaders, files and runs alike, so each message is compared with
                    // the one directly before it.
                    previous_reason = why;
                }
            }
        }
}

// Most significant byte first, as PNG stores its numbers: 20000 becomes 00 00 4E 20 in hex.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

TEST(DecodeImage, HugeDimensionsAreRefusedBeforeDecoding) {
    // A PNG header promising 20000 x 20000 RGBA pixels (1.6 GB) and a few
    // bytes of pixel data.
    auto chunk = [](const std::string& type_and_data) {
        // The argument begins with the four-letter type, which the length leaves out:
        // chunk("IEND") gets length 0, while its checksum still covers the type.
        return be32(uint32_t(type_and_data.size() - 4)) + type_and_data +
               be32(libdeflate_crc32(0, type_and_data.data(), type_and_data.size()));
    };
    // The explicit lengths keep the zero bytes inside the literals.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) +
                            chunk("IHDR" + be32(20000) + be32(20000) + std::string("\x08\x06\x00\x00\x00", 5)) +
                            chunk(std::string("IDAT\x78\x01\x63\x00\x00\x00\x01\x00\x01", 13)) + chunk("IEND");
    TempDir dir;
    const fs::path file = dir.path() / "bomb.png";
    write_bytes(file, png);
    try {
        load_image(file);
        FAIL() << "a 400-megapixel header was accepted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("bomb.png"), std::string::npos) << message;
        // The dimensions in the message show that the header was read; the word checked next means
        // "upper limit", so a complaint about the short pixel data would not pass.
        EXPECT_NE(message.find("20000 x 20000"), std::string::npos) << message;
        EXPECT_NE(message.find("上限"), std::string::npos) << message;
    }
}

// ImageMagick's policy refused BMPs beyond 16000 pixels a side; only our
// own pixel limit counts.
TEST(DecodeImage, WideBmpsAreRead) {
    TempDir dir;
    const fs::path file = dir.path() / "wide.bmp";
    Image wide(17000, 3, rgba(10, 200, 30));
    // One differing pixel at the end of the last row reveals rows that are cut short, shifted or
    // flipped, which a uniform picture would hide.
    wide.at(16999, 2)[0] = 250;
    write_bytes(file, bmp24(wide));
    EXPECT_TRUE(testing::same_pixels(load_image(file), wide));
    EXPECT_EQ(image_file_size(file), (Size{17000, 3}));
}

TEST(DecodeImage, JapaneseFileNamesAreRead) {
    TempDir dir;
    // Names are built from UTF-8 explicitly, since a narrow string is not taken as UTF-8 by
    // std::filesystem on every platform.
    const fs::path folder = dir.path() / platform::path_from_utf8("イラスト 作品");
    fs::create_directory(folder);
    const fs::path file = folder / platform::path_from_utf8("猫の絵.png");
    const Image src = pattern();
    vips_view(src).pngsave(platform::utf8_of(file).c_str());
    EXPECT_TRUE(testing::same_pixels(load_image(file), src));
}

TEST(DecodeImage, AnImageIsCopied) {
    const Image src = pattern();
    const Image copy = load_image(src);
    EXPECT_TRUE(testing::same_pixels(copy, src));
    // Equal pixels at a different address show that the copy has its own buffer.
    EXPECT_NE(copy.data(), src.data());
}

}  // namespace
}  // namespace orvane
