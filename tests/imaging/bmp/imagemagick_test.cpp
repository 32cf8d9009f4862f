// Our BMP reader beside ImageMagick's on every form ImageMagick writes and on
// the third-party BMPs. ImageMagick is not needed by the suite: this runs as
// its own ctest entry where it is installed (ORVANE_IMAGEMAGICK names its
// convert program) and is skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "imaging/decode.h"
#include "support/image_fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// ImageMagick's decoding as 8-bit RGBA, or an empty image when it fails.
Image magick_decode(const std::string& convert, const fs::path& file, Size size) {
    Image img(size.width, size.height);
    FILE* out = popen((convert + " " + quoted(file) + " -depth 8 RGBA:- 2>/dev/null").c_str(), "r");
    const size_t got = out ? std::fread(img.data(), 1, img.byte_size() + 1, out) : 0;
    const int status = out ? pclose(out) : -1;
    return got == img.byte_size() && status == 0 ? std::move(img) : Image();
}

int largest_difference(const Image& a, const Image& b, int channels) {
    int most = 0;
    for (size_t i = 0; i < a.byte_size(); ++i)
        if (int(i % 4) < channels) most = std::max(most, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return most;
}

// ImageMagick widens 4-bit channels by a shift alone (15 becomes 240, not
// 255) and a 1-bit alpha to 128; our reader repeats the bits, as the
// browsers do. It takes alpha from 32-bit files that declare none, and
// shows a declared alpha that is zero everywhere as transparent, where the
// browsers and we show the picture.
struct Difference {
    int tolerance = 0;  // per channel
    bool alpha = true;  // whether ImageMagick's alpha is compared
};
constexpr Difference EXACT{}, FOUR_BITS{15, true}, NO_ALPHA{0, false}, FOUR_BITS_NO_ALPHA{15, false};

struct Form {
    const char* name;
    const char* args;  // between the source and the output
    Difference difference = EXACT;
};

TEST(BmpAgainstImageMagick, EveryFormDecodesAlike) {
    const char* convert = std::getenv("ORVANE_IMAGEMAGICK");
    if (!convert) GTEST_SKIP() << "ImageMagick is compared only where ORVANE_IMAGEMAGICK names it";
    TempDir dir;
    // Gradients, flat areas and partial transparency.
    Image src(37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            uint8_t* p = src.at(x, y);
            p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 11), p[2] = uint8_t(x < 18 ? 200 : (x + y) * 5);
            p[3] = uint8_t(y < 8 ? 255 : (x * 13 + y * 3) % 256);
        }
    const fs::path source = dir.path() / "source.png";
    testing::write_png(src, source);
    const Form forms[] = {
        {"1-bit", "-alpha off -type Bilevel BMP3:"},
        {"4-bit", "-alpha off -colors 16 -type Palette BMP3:"},
        {"8-bit", "-alpha off -type Palette BMP3:"},
        {"RLE8", "-alpha off -type Palette -compress RLE BMP3:"},
        {"OS/2 24-bit", "-alpha off BMP2:"},
        {"24-bit", "-alpha off -type TrueColor BMP3:"},
        {"32-bit with alpha, version 5", "-type TrueColorAlpha BMP:"},
        {"32-bit with alpha bytes but none declared", "-type TrueColorAlpha -define bmp3:alpha=true BMP3:", NO_ALPHA},
        {"16-bit 5-6-5", "-alpha off -define bmp:subtype=RGB565 BMP:"},
        {"16-bit 5-5-5", "-alpha off -define bmp:subtype=RGB555 BMP:"},
        {"16-bit 4-4-4-4", "-define bmp:subtype=ARGB4444 BMP:", FOUR_BITS},
        {"16-bit 1-5-5-5", "-define bmp:subtype=ARGB1555 BMP:", NO_ALPHA},
    };
    int compared = 0;
    const auto compare = [&](const fs::path& file, const std::string& name, Difference d) {
        const Image ours = load_image(file);
        const Image theirs = magick_decode(convert, file, {ours.width(), ours.height()});
        ASSERT_FALSE(theirs.empty()) << name << ": ImageMagick does not read it";
        EXPECT_LE(largest_difference(ours, theirs, d.alpha ? 4 : 3), d.tolerance) << name;
        ++compared;
    };
    for (const Form& f : forms) {
        const fs::path file = dir.path() / "form.bmp";
        const std::string command = std::string(convert) + " " + quoted(source) + " " + f.args + quoted(file);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        compare(file, f.name, f.difference);
    }
    const std::map<std::string, Difference> third_party = {
        {"bit16_a444", FOUR_BITS_NO_ALPHA}, {"bit16_x444", FOUR_BITS}, {"bit32_alpha", NO_ALPHA}, {"yellow_rose-small", NO_ALPHA}};
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ORVANE_SOURCE_DIR) / "tests" / "data" / "third_party" / "bmp")) {
        const std::string stem = e.path().stem().string();
        // ImageMagick 6 refuses this RLE8 file at its end-of-bitmap code; we read it as its plain twin.
        if (e.path().extension() != ".bmp" || stem == "bit8_RLE") continue;
        compare(e.path(), stem, third_party.contains(stem) ? third_party.at(stem) : EXACT);
    }
    EXPECT_EQ(compared, int(std::size(forms)) + 14);
}

}  // namespace
}  // namespace orvane
