// Pictures that nobody here wrote (tests/data/third_party/README.md): each
// decodes as libpng decodes it, or as the PNG of the same picture, and each
// broken one fails with a reason on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "support/image_fixtures.h"
#include "support/libpng_reference.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

const fs::path DATA = fs::path(ORVANE_SOURCE_DIR) / "tests" / "data" / "third_party";

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> files_in(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == extension) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Fails on every one of `runs` tries, naming the file and a reason after it.
void expect_refused(const fs::path& file, int runs = 20) {
    for (int run = 0; run < runs; ++run) {
        try {
            load_image(file);
            ADD_FAILURE() << file.filename() << " was decoded on run " << run;
            return;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            const size_t named = message.find(file.string() + "\": ");
            ASSERT_NE(named, std::string::npos) << message;
            EXPECT_GT(message.size(), named + file.string().size() + 4) << "no reason: " << message;
        }
    }
}

// The broken files of the full PNG test suite, made from the good ones the
// way the suite made them.
std::vector<std::pair<std::string, std::string>> broken_suite_files() {
    const fs::path suite = DATA / "png" / "pngsuite";
    const std::string g01 = bytes_of(suite / "basn0g01.png"), g04 = bytes_of(suite / "basn0g04.png"),
                      g08 = bytes_of(suite / "basn0g08.png"), c08 = bytes_of(suite / "basn2c08.png");
    const auto with = [](std::string s, size_t at, char v) { return s.replace(at, 1, 1, v); };
    const auto crc_off = [](std::string s, size_t at) { return s.replace(at, 1, 1, char(s[at] ^ 0x20)); };
    const size_t depth = 8 + 8 + 8, colour = depth + 1, ihdr_crc = 8 + 8 + 13;
    const size_t idat = ihdr_crc + 4;  // the first chunk after IHDR in these files is not always IDAT
    std::string no_idat = g01;
    for (size_t at = idat; at + 8 <= no_idat.size();) {
        const uint32_t length = uint32_t(uint8_t(no_idat[at])) << 24 | uint32_t(uint8_t(no_idat[at + 1])) << 16 |
                                uint32_t(uint8_t(no_idat[at + 2])) << 8 | uint8_t(no_idat[at + 3]);
        if (no_idat.compare(at + 4, 4, "IDAT") == 0) {
            no_idat.erase(at, length + 12);
            break;
        }
        at += length + 12;
    }
    std::string bad_idat_crc = g01;
    bad_idat_crc[g01.find("IEND") - 5] ^= 1;  // the last byte of the CRC before IEND's length
    std::string cr = g04, lf = g04;
    cr.insert(4, "\r");  // line endings mangled by a text transfer
    lf.erase(5, 1);
    return {
        {"xs1n0g01 (signature byte 1)", with(g01, 0, '\x09')},
        {"xs2n0g01 (signature byte 2)", with(g01, 1, 'Q')},
        {"xs4n0g01 (signature byte 4)", with(g01, 3, 'g')},
        {"xs7n0g01 (signature byte 7)", with(g01, 6, ' ')},
        {"xcrn0g04 (added CR)", cr},
        {"xlfn0g04 (lost LF)", lf},
        {"xhdn0g08 (IHDR CRC)", crc_off(g08, ihdr_crc)},
        {"xc1n0g08 (colour type 1)", with(g08, colour, '\x01')},
        {"xc9n2c08 (colour type 9)", with(c08, colour, '\x09')},
        {"xd0n2c08 (depth 0)", with(c08, depth, '\x00')},
        {"xd3n2c08 (depth 3)", with(c08, depth, '\x03')},
        {"xd9n2c08 (depth 99)", with(c08, depth, '\x63')},
        {"xdtn0g01 (no IDAT)", no_idat},
        {"xcsn0g01 (IDAT CRC)", bad_idat_crc},
    };
}

TEST(ThirdPartyFiles, PngsDecodeAsLibpngDecodesThem) {
    int read = 0, refused = 0;
    for (const fs::path& file : files_in(DATA / "png", ".png")) {
        std::string why;
        const std::optional<Image> reference = testing::libpng_decode(bytes_of(file), &why);
        if (reference) {
            EXPECT_TRUE(testing::same_pixels(load_image(file), *reference)) << file.filename();
            ++read;
        } else {
            SCOPED_TRACE(file.filename().string() + ", which libpng refuses: " + why);
            expect_refused(file);
            ++refused;
        }
    }
    EXPECT_EQ(read, 40);
    EXPECT_EQ(refused, 2);

    TempDir dir;
    for (const auto& [name, bytes] : broken_suite_files()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(testing::libpng_decode(bytes)) << "libpng reads it";
        const fs::path file = dir.path() / "broken.png";
        write_bytes(file, bytes);
        expect_refused(file);
    }
}

TEST(ThirdPartyFiles, BmpsDecodeAsThePngsOfTheSamePictures) {
    for (const char* name : {"yellow_rose-small", "yellow_rose-small-v5", "colormap"}) {
        const fs::path dir = DATA / "bmp" / "x-image";
        EXPECT_TRUE(testing::same_pixels(load_image(dir / (std::string(name) + ".bmp")), load_image(dir / (std::string(name) + ".png"))))
            << name;
    }
}

int largest_difference(const Image& a, const Image& b, int channels) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < channels; ++c) most = std::max(most, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
    return most;
}

// One picture stored in many forms: the exact ones agree with the 24-bit
// file, the 16-bit ones within their precision, RLE (whose deltas skip the
// background) with its plain twin.
TEST(ThirdPartyFiles, BmpFormsOfOnePictureAgree) {
    const fs::path dir = DATA / "bmp" / "bmp-js";
    const auto load = [&](const char* name) { return load_image(dir / (std::string(name) + ".bmp")); };
    const Image truth = load("bit24");
    ASSERT_EQ(truth.width(), 100);
    // Alpha bytes in a 32-bit file that declares no alpha do not count.
    for (const char* name : {"bit32", "bit32_alpha"}) EXPECT_TRUE(testing::same_pixels(load(name), truth)) << name;
    EXPECT_TRUE(testing::same_pixels(load("bit4_RLE"), load("bit4")));
    EXPECT_TRUE(testing::same_pixels(load("bit8_RLE"), load("bit8")));
    const struct {
        const char* name;
        int tolerance;  // half a step of the narrowest channel
        bool alpha;
    } sixteen[] = {{"bit16_565", 4, false}, {"bit16_x555", 4, false}, {"bit16_x444", 8, false}, {"bit16_a444", 8, true}};
    for (const auto& c : sixteen) {
        const Image img = load(c.name);
        EXPECT_LE(largest_difference(img, truth, 3), c.tolerance) << c.name;
        if (!c.alpha) {
            EXPECT_EQ(largest_difference(img, truth, 4), largest_difference(img, truth, 3)) << c.name << " is not opaque";
        }
    }
}

}  // namespace
}  // namespace orvane
