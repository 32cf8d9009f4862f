// The quick first look at a progressive JPEG, beside the full decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <vips/vips8>

#include "imaging/decode.h"
#include "imaging/display_copy.h"
#include "imaging/jpeg/first_scan.h"
#include "platform/base/paths.h"
#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "support/libjpeg_fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::rgb_of;
using testing::scan_starts;
using testing::photo_like;
using testing::vips_view;
using vips::VImage;

enum class Kind { colour_420, colour_444, grey, display_p3, dc_apart };

// A progressive JPEG whose components' DCs come in scans of their own, as
// some encoders write them: the first scan alone holds only the brightness.
std::string dc_apart_jpeg(const Image& img) {
    static const jpeg_scan_info scans[] = {{1, {0}, 0, 0, 0, 0},  {1, {1}, 0, 0, 0, 0},  {1, {2}, 0, 0, 0, 0},
                                           {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
    return testing::progressive_jpeg(img, {.quality = 90, .scans = scans});
}

void write_jpeg(const Image& img, const fs::path& file, Kind kind, int orientation) {
    if (kind == Kind::dc_apart) return write_bytes(file, dc_apart_jpeg(img));
    VImage v = rgb_of(vips_view(img));
    if (kind == Kind::grey) v = v.colourspace(VIPS_INTERPRETATION_B_W);
    if (kind == Kind::display_p3) v = v.icc_transform("p3");
    v = v.copy();
    if (orientation != 1) v.set(VIPS_META_ORIENTATION, orientation);
    v.jpegsave(platform::utf8_of(file).c_str(),
               VImage::option()->set("interlace", true)->set("Q", kind == Kind::colour_444 ? 90 : 85));
}

// How far two images are apart over the part they share, in luma and in
// chroma (BT.601, as JPEG stores them).
struct Difference {
    double luma_most = 0, luma_mean = 0, chroma_mean = 0;
};

Difference difference(const Image& a, const Image& b) {
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    const auto ycc = [](const uint8_t* p) {
        const double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        return std::array<double, 3>{y, 0.564 * (p[2] - y), 0.713 * (p[0] - y)};
    };
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<double, 3> p = ycc(a.at(x, y)), q = ycc(b.at(x, y));
            d.luma_most = std::max(d.luma_most, std::abs(p[0] - q[0]));
            d.luma_mean += std::abs(p[0] - q[0]);
            d.chroma_mean += (std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) / 2;
        }
    d.luma_mean /= double(w) * h;
    d.chroma_mean /= double(w) * h;
    return d;
}

TEST(FirstScan, OnePixelPerBlockRoundedUp) {
    struct Case {
        const char* name;
        int w, h;
        Kind kind;
        Size look;
    };
    const Case cases[] = {
        {"whole blocks", 640, 400, Kind::colour_420, {80, 50}},
        {"cut blocks", 803, 597, Kind::colour_444, {101, 75}},
        {"grey", 321, 240, Kind::grey, {41, 30}},
        {"one block", 5, 3, Kind::colour_420, {1, 1}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "p.jpg";
        write_jpeg(photo_like(c.w, c.h), file, c.kind, 6);  // stored as it is
        const std::string bytes = read_bytes(file);
        const std::optional<jpeg::FirstScan> scan =
            jpeg::read_first_scan({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_TRUE(scan) << c.name;
        EXPECT_EQ(scan->size, (Size{c.w, c.h})) << c.name;
        EXPECT_EQ(scan->pixels.width(), c.look.width) << c.name;
        EXPECT_EQ(scan->pixels.height(), c.look.height) << c.name;
        EXPECT_EQ(scan->grey, c.kind == Kind::grey) << c.name;
    }
}

// Fitted to its own eighth and turned upright, the look matches the full
// decode's eighth (the scaled DCT), which takes the same block averages
// (DC) from the complete file:
// - in luma by under a level on average: the first scan leaves out the DC's
//   lowest bit, under one level at these qualities; the largest
//   differences (up to 6 levels) are at colour edges, where the chroma
//   below differs, and after a profile's conversion;
// - in chroma by under 2.5 levels on average: with 4:2:0 chroma the full
//   decode's eighth keeps chroma detail within each 16 x 16 block, which
//   the first scan has not; it shows at the disc's edge alone.
// Measured against that: 0.6 and 1.8 at the most. A missing profile is 1.8
// and 4.6 apart, the brightness alone without the later DC scans 23 in
// chroma, a wrong turn tens in both.
TEST(FirstScan, CloseToTheFullDecodesEighth) {
    struct Case {
        const char* name;
        int w, h;
        Kind kind;
        int orientation;
    };
    const Case cases[] = {
        {"4:4:4", 640, 400, Kind::colour_444, 1},          {"4:4:4 turned", 640, 400, Kind::colour_444, 6},
        {"4:2:0 half turn", 800, 480, Kind::colour_420, 3}, {"4:2:0 mirrored, turned", 800, 480, Kind::colour_420, 7},
        {"grey", 320, 240, Kind::grey, 8},                 {"display p3", 480, 320, Kind::display_p3, 1},
        {"dc apart", 480, 320, Kind::dc_apart, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "p.jpg";
        write_jpeg(photo_like(c.w, c.h), file, c.kind, c.orientation);
        const Image eighth = load_image_reduced(file, 8);
        const std::optional<Image> look = EncodedImage(file).decode_first_scan({eighth.width(), eighth.height()});
        ASSERT_TRUE(look) << c.name;
        ASSERT_EQ(look->width(), eighth.width()) << c.name;
        ASSERT_EQ(look->height(), eighth.height()) << c.name;
        const Difference d = difference(*look, eighth);
        EXPECT_LT(d.luma_mean, 1) << c.name;
        EXPECT_LE(d.luma_most, 8) << c.name;
        EXPECT_LT(d.chroma_mean, 2.5) << c.name;
    }
}

// Dark squares on white at a tenth of each side in from the corners and in
// the middle: wherever a turn takes them, they stay at those places.
Image squares(int w, int h) {
    Image img(w, h, rgba(255, 255, 255));
    for (const double fx : {0.1, 0.5, 0.9})
        for (const double fy : {0.1, 0.5, 0.9}) {
            if ((fx == 0.5) != (fy == 0.5)) continue;
            const int x0 = int(w * fx) - 20, y0 = int(h * fy) - 20;
            for (int y = y0; y < y0 + 40; ++y)
                for (int x = x0; x < x0 + 40; ++x) std::memcpy(img.at(x, y), "\x20\x30\x40\xff", 4);
        }
    return img;
}

// The centre of the darkness within `radius` of (x, y), each pixel weighted
// by how far it is below white.
std::array<double, 2> dark_centre(const Image& img, int x, int y, int radius) {
    double sx = 0, sy = 0, sum = 0;
    for (int v = y - radius; v <= y + radius; ++v)
        for (int u = x - radius; u <= x + radius; ++u) {
            const uint8_t* p = img.at(u, v);
            const double dark = 765 - p[0] - p[1] - p[2];
            sx += dark * u, sy += dark * v, sum += dark;
        }
    return {sx / sum, sy / sum};
}

// A picture whose last blocks are cut short on both sides (7 pixels short
// of whole blocks), fitted to its display size: the look shows each square
// where the display copy does, however the picture is turned, so that
// nothing moves when one takes the other's place (measured: within a third
// of a pixel). Fitting the look as if its blocks were whole would move the
// far squares by up to 4 pixels.
TEST(FirstScan, FittedWhereTheDisplayCopyShowsThings) {
    TempDir dir;
    for (const int orientation : {1, 3, 6, 8}) {
        const fs::path file = dir.path() / "squares.jpg";
        write_jpeg(squares(1601, 993), file, Kind::colour_444, orientation);
        const Image copy = load_display_copy(file, 900, 600);
        const std::optional<Image> look = EncodedImage(file).decode_first_scan({copy.width(), copy.height()});
        ASSERT_TRUE(look) << orientation;
        ASSERT_EQ(look->width(), copy.width()) << orientation;
        ASSERT_EQ(look->height(), copy.height()) << orientation;
        for (const double fx : {0.1, 0.5, 0.9})
            for (const double fy : {0.1, 0.5, 0.9}) {
                if ((fx == 0.5) != (fy == 0.5)) continue;
                const int x = int(copy.width() * fx), y = int(copy.height() * fy);
                const std::array<double, 2> want = dark_centre(copy, x, y, 20), got = dark_centre(*look, x, y, 20);
                EXPECT_NEAR(got[0], want[0], 0.5) << orientation << " at " << fx << ", " << fy;
                EXPECT_NEAR(got[1], want[1], 0.5) << orientation << " at " << fx << ", " << fy;
            }
    }
}

TEST(FirstScan, NothingFromFilesItCannotSpeedUp) {
    TempDir dir;
    const Image img = photo_like(320, 240);
    const fs::path baseline = dir.path() / "baseline.jpg", cmyk = dir.path() / "cmyk.jpg",
                   png = dir.path() / "p.png";
    rgb_of(vips_view(img)).jpegsave(platform::utf8_of(baseline).c_str());
    rgb_of(vips_view(img)).icc_transform("cmyk").jpegsave(platform::utf8_of(cmyk).c_str(),
                                                          VImage::option()->set("interlace", true));
    vips_view(img).pngsave(platform::utf8_of(png).c_str());
    for (const fs::path& file : {baseline, cmyk, png}) {
        EXPECT_FALSE(EncodedImage(file).decode_first_scan({40, 30})) << file.filename();
        EXPECT_NO_THROW(load_image(file)) << file.filename();
    }
}

// A file cut short is the full decode's to refuse. Cut after the scans the
// look needs, it still gives the look the whole file gives; cut within them,
// it gives none, where libjpeg alone would make up the rest.
TEST(FirstScan, AFileCutShort) {
    TempDir dir;
    const fs::path whole = dir.path() / "whole.jpg", apart = dir.path() / "apart.jpg";
    write_jpeg(photo_like(640, 400), whole, Kind::colour_420, 1);
    write_jpeg(photo_like(640, 400), apart, Kind::dc_apart, 1);
    const std::string bytes = read_bytes(whole), apart_bytes = read_bytes(apart);
    const std::vector<size_t> scans = scan_starts(bytes), apart_scans = scan_starts(apart_bytes);
    ASSERT_GE(scans.size(), 3u);
    ASSERT_EQ(apart_scans.size(), 6u);
    const Image look = *EncodedImage(whole).decode_first_scan({80, 50});

    const fs::path cut = dir.path() / "cut.jpg";
    write_bytes(cut, bytes.substr(0, scans[1]));
    const std::optional<Image> from_cut = EncodedImage(cut).decode_first_scan({80, 50});
    ASSERT_TRUE(from_cut);
    EXPECT_TRUE(testing::same_pixels(*from_cut, look));
    EXPECT_THROW(load_image(cut), std::runtime_error);

    struct Cut {
        const char* name;
        std::string bytes;
    };
    const Cut within[] = {
        {"within the first scan", bytes.substr(0, (scans[0] + scans[1]) / 2)},
        {"before the last dc", apart_bytes.substr(0, apart_scans[2])},
    };
    for (const Cut& c : within) {
        write_bytes(cut, c.bytes);
        EXPECT_FALSE(EncodedImage(cut).decode_first_scan({80, 50})) << c.name;
        EXPECT_THROW(load_image(cut), std::runtime_error) << c.name;
    }
}

}  // namespace
}  // namespace orvane
