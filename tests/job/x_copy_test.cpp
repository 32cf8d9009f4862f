#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "imaging/decode.h"
#include "imaging/jpeg_writer.h"
#include "imaging/png/indexed.h"
#include "imaging/png/writer.h"
#include "job/job.h"
#include "job/x_copy.h"
#include "support/fixtures.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::Image;
using orvane::rgba;

namespace {

// Every pixel different: what neither a palette nor deflate can shrink.
Image noise(int w, int h, uint8_t alpha = 255) {
    Image img(w, h);
    uint32_t s = 12345;
    for (size_t i = 0; i < img.byte_size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        const uint32_t c = (s >> 8) & 0xFFFFFF;
        std::memcpy(img.data() + i, &c, 3);
        img.data()[i + 3] = alpha;
    }
    return img;
}

constexpr uint64_t FIVE_MB = 5 * 1024 * 1024;

}  // namespace

// A picture of few colours becomes an indexed PNG of exactly its pixels,
// its transparent band laid on the chosen colour unless kept.
TEST(XCopy, FewColoursStayAnExactIndexedPngLaidOnTheColourUnlessKept) {
    Image art(600, 400, rgba(250, 240, 10));
    for (int y = 100; y < 300; ++y) std::memset(art.row(y), 0, 600 * 4);  // a transparent band
    art.at(5, 5)[0] = 7;
    Image laid = art.clone();
    for (int y = 100; y < 300; ++y)
        for (int x = 0; x < 600; ++x) std::memcpy(laid.at(x, y), "\x14\x1e\x28\xff", 4);
    for (const bool keep : {true, false}) {
        TempDir dir;
        write_test_png(dir / "art.png");  // the dropped file: only its name counts here
        const orvane::XCopy copy =
            orvane::save_x_copy(art, [] { return uint64_t(10'000); }, dir.path(), dir / "art.png", {{20, 30, 40}, keep});
        EXPECT_EQ(copy.path, dir / "art_x.png");
        EXPECT_EQ(copy.kind, orvane::XCopyKind::png);
        const std::string file = read_bytes(copy.path);
        EXPECT_EQ(copy.bytes, file.size());
        EXPECT_EQ(uint8_t(file[25]), 3) << "an indexed PNG";
        const Image& expected = keep ? art : laid;
        EXPECT_TRUE(orvane::testing::same_pixels(orvane::load_image(copy.path), expected)) << keep;
        // What goes to the clipboard: the result's own pixels, or the laid ones.
        EXPECT_TRUE(keep ? copy.pixels.empty() : orvane::testing::same_pixels(copy.pixels, laid)) << keep;
    }
}

TEST(XCopy, ANoisyPictureBecomesAJpegWithinXsLimitAtItsLongSide) {
    TempDir dir;
    const Image big = noise(8000, 6000);
    const orvane::XCopy copy = orvane::save_x_copy(big, [] { return uint64_t(150'000'000); }, dir.path(), dir / "noise.png", {{255, 255, 255}});
    EXPECT_EQ(copy.path, dir / "noise_x.jpg");
    EXPECT_EQ(copy.kind, orvane::XCopyKind::jpeg);
    EXPECT_LE(copy.bytes, FIVE_MB);
    EXPECT_EQ(fs::file_size(copy.path), copy.bytes);
    const Image back = orvane::load_image(copy.path);
    EXPECT_EQ(back.width(), 4096);
    EXPECT_EQ(back.height(), 3072);
}

TEST(XCopy, TransparentPartsOfAJpegTakeTheChosenColourAndTakenNamesAreNumbered) {
    TempDir dir;
    Image img = noise(64, 48);
    for (int y = 0; y < 24; ++y) std::memset(img.row(y), 0, 64 * 4);  // the top half transparent
    write_bytes(dir / "p_x.jpg", "mine");
    const orvane::XCopy copy = orvane::save_x_copy(img, [] { return uint64_t(50'000'000); }, dir.path(), dir / "p.png", {{200, 0, 0}});
    EXPECT_EQ(copy.path, dir / "p_x_1.jpg");
    EXPECT_EQ(read_bytes(dir / "p_x.jpg"), "mine");
    const Image back = orvane::load_image(copy.path);
    for (const auto& [x, y] : {std::pair{3, 3}, {60, 20}, {32, 10}}) {
        const uint8_t* p = back.at(x, y);
        EXPECT_NEAR(p[0], 200, 3) << x << "," << y;
        EXPECT_NEAR(p[1], 0, 3) << x << "," << y;
        EXPECT_EQ(p[3], 255);
    }
}

// The start reads each row only once it is told final: rows not yet told
// hold other pixels until then, and the copy must not show them. The pauses
// let it catch up with the rows told, where reading too far would show.
TEST(XCopy, AStartToldOfRowsAsTheyComeMakesTheSameCopy) {
    TempDir alone, started;
    const Image photo = noise(4400, 500);  // scaled to 4096 x 465; its first band reads 278 rows
    const orvane::XCopy expected = orvane::save_x_copy(photo, [] { return uint64_t(20'000'000); }, alone.path(), alone / "p.jpg", {{0, 0, 0}});
    Image result(4400, 500, rgba(255, 0, 255));
    orvane::XCopyStart start(orvane::XCopyBackground{{0, 0, 0}});
    int told = 0;
    for (int rows : {1, 270, 277, 400, 500}) {
        std::memcpy(result.row(told), photo.row(told), photo.stride() * size_t(rows - told));
        start.rows_final(result, told = rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const orvane::XCopy copy = orvane::save_x_copy(result, [] { return uint64_t(20'000'000); }, started.path(), started / "p.jpg", {{0, 0, 0}}, &start);
    EXPECT_TRUE(read_bytes(copy.path) == read_bytes(expected.path)) << "not the same bytes";
}

// A caller that does not keep the result lets the start give its rows back;
// a picture too detailed for the draft's qualities is then made again from
// the scaled picture the start kept, not from the rows let go.
TEST(XCopy, AStartThatLetsTheRowsGoMakesTheSameCopyFromWhatItKept) {
    TempDir kept, let_go;
    const Image photo = noise(4400, 2500);  // too noisy for 5 MB at 90
    const orvane::XCopy expected = orvane::save_x_copy(photo, [] { return uint64_t(40'000'000); }, kept.path(), kept / "p.jpg", {});
    Image result = photo.clone();
    orvane::XCopyStart start({}, orvane::ResultRows::let_go);
    start.rows_final(result, result.height());
    const orvane::XCopy copy = orvane::save_x_copy(result, [] { return uint64_t(40'000'000); }, let_go.path(), let_go / "p.jpg", {}, &start);
    EXPECT_TRUE(read_bytes(copy.path) == read_bytes(expected.path)) << "not the same bytes";
#ifdef __linux__
    EXPECT_EQ(result.at(100, 1000)[0] | result.at(4000, 2400)[1], 0) << "the rows were given back";
#endif
}

TEST(XCopy, AStartLeftWithRowsMissingStopsWhenDropped) {
    const Image result = noise(5000, 800);
    orvane::XCopyStart start(orvane::XCopyBackground{});
    start.rows_final(result, 300);
}  // no hang: the thread waiting for row 300 on stops

// The highest quality, in steps of 1, whose JPEG fits is kept, whether the
// qualities are judged on sampled bands first (pictures of 2048 rows and
// more) or made one after another: its JPEG fits, the one a step above
// does not.
TEST(XCopy, TheHighestQualityThatFitsIsKeptToTheStep) {
    using orvane::HuffmanTables;
    // Rows of noise on the left and grey on the right: the bytes follow the noise's width.
    constexpr int WIDTH = 2000;
    const auto picture = [](int rows, int noisy) {
        Image img = noise(WIDTH, rows);
        for (int y = 0; y < rows; ++y) std::memset(img.row(y) + 4 * noisy, 128, size_t(WIDTH - noisy) * 4);
        return img;
    };
    const auto per_pixel = [&](int noisy) {
        return double(orvane::encode_jpeg(picture(200, noisy), {}, 95, HuffmanTables::standard).size()) / (200.0 * noisy);
    };
    const double whole_rows = per_pixel(WIDTH), half_rows = per_pixel(WIDTH / 2);
    struct Case {
        bool sampled;
        double over;  // the quality-95 bytes against the limit
    };
    std::vector<int> found;
    for (const Case& c : {Case{false, 0.9}, {false, 1.1}, {false, 1.25}, {true, 0.9}, {true, 1.1}, {true, 1.25}, {true, 1.6}}) {
        TempDir dir;
        // Rows of noise, or 2100 rows about half noise.
        const int rows = c.sampled ? 2100 : int(c.over * FIVE_MB / whole_rows / WIDTH);
        const int noisy = c.sampled ? int(c.over * FIVE_MB / half_rows / rows) / 8 * 8 : WIDTH;
        ASSERT_LE(noisy, WIDTH);
        const Image img = picture(rows, noisy);
        const orvane::XCopy copy = orvane::save_x_copy(img, [] { return uint64_t(30'000'000); }, dir.path(), dir / "n.png", {});
        ASSERT_EQ(copy.kind, orvane::XCopyKind::jpeg);
        const int q = copy.quality;
        const orvane::Rgb white{255, 255, 255};  // the grey is half transparent
        EXPECT_TRUE(read_bytes(copy.path) == orvane::encode_jpeg(img, white, q, HuffmanTables::standard))
            << rows << " rows, " << c.over << ": not the standard JPEG at " << q;
        EXPECT_LE(copy.bytes, FIVE_MB) << c.over;
        if (q < 95)
            EXPECT_GT(orvane::encode_jpeg(img, white, q + 1, HuffmanTables::standard).size(), FIVE_MB) << c.over << " at " << q;
        EXPECT_EQ(q == 95, c.over < 1) << c.over;
        found.push_back(q);
    }
    // Some of these fit between the steps of 5.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](int q) { return q % 5 != 0; }));
}

// A true-colour PNG where X keeps one and the picture has more than a
// palette's colours: RGB where it ends opaque, RGBA where a PNG keeps its
// transparency. Where that would be the result's own PNG byte for byte and
// X keeps it, nothing is written.
TEST(XCopy, ATrueColourPngIsRgbWhenOpaqueAndNotWrittenWhenItWouldRepeatTheResult) {
    // Smooth gradients: many colours that compress well.
    const auto gradient = [](int w, int h, bool band) {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.at(x, y);
                p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t((x + y) % 256), p[3] = 255;
                if (band && y < h / 4) p[3] = 0;  // a transparent band at the top
            }
        return img;
    };
    constexpr orvane::Rgb RED{200, 0, 0};
    struct Case {
        const char* name;
        int w, h;
        bool band, keep;
        uint64_t saved;  // the result's PNG's bytes
        orvane::XCopyKind kind;
        int colour_type;
        bool band_red;
    };
    using orvane::XCopyKind;
    const Case cases[] = {
        {"opaque, scaled", 4400, 600, false, false, 1'000'000, XCopyKind::png, 2, false},
        {"band laid on red, scaled", 4400, 600, true, false, 1'000'000, XCopyKind::png, 2, true},
        {"band kept, scaled", 4400, 600, true, true, 1'000'000, XCopyKind::png, 6, false},
        {"opaque, the result's size", 1200, 800, false, false, 300'000, XCopyKind::png, 2, false},
        {"band laid on red, the result's size", 1200, 800, true, false, 300'000, XCopyKind::png, 2, true},
        {"band kept, the result's size", 1200, 800, true, true, 300'000, XCopyKind::result, 0, false},
        {"band kept, the result's size, a byte too heavy", 1200, 800, true, true, 960'000, XCopyKind::jpeg, 0, true},
        {"band kept, the result's size, at X's limit", 1200, 800, true, true, 959'999, XCopyKind::result, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Image img = gradient(c.w, c.h, c.band);
        const uint64_t saved = c.saved;
        const orvane::XCopy copy = orvane::save_x_copy(img, [saved] { return saved; }, dir.path(), dir / "g.png", {RED, c.keep});
        ASSERT_EQ(copy.kind, c.kind);
        if (c.kind == XCopyKind::result) {
            EXPECT_EQ(copy.bytes, c.saved);
            EXPECT_TRUE(fs::is_empty(dir.path())) << "a copy was written";
            continue;
        }
        const std::string file = read_bytes(copy.path);
        if (c.kind == XCopyKind::png) EXPECT_EQ(int(uint8_t(file[25])), c.colour_type);
        const Image back = orvane::load_image(copy.path);
        const uint8_t* top = back.at(back.width() / 2, 2);
        if (c.band_red) {
            EXPECT_NEAR(top[0], 200, 4);
            EXPECT_NEAR(top[1], 0, 4);
        }
        EXPECT_EQ(top[3], c.band && c.keep && c.kind == XCopyKind::png ? 0 : 255);
        // The clipboard's pixels are the file's, or the result's own.
        if (c.kind == XCopyKind::png)
            EXPECT_TRUE(c.w > 4096 || (c.band && !c.keep) ? orvane::testing::same_pixels(copy.pixels, back) : copy.pixels.empty());
    }
}

// X keeps a true-colour PNG only when it is lighter in bytes than its
// pixels: a one-row picture, with more colours than a palette takes, is
// made as wide as its PNG is heavy, and a pixel wider.
TEST(XCopy, ATrueColourPngIsKeptOnlyBelowWidthTimesHeightBytes) {
    const auto row = [](int width) {
        Image img = noise(width, 1);
        for (int x = 300; x < width; ++x) std::memcpy(img.at(x, 0), "\x50\x60\x70\xff", 4);
        return img;
    };
    std::optional<int> at_pixels, below_pixels;  // widths whose PNG has as many bytes as pixels, one fewer
    for (int w = 900; w < 1400 && !(at_pixels && below_pixels); ++w) {
        const size_t bytes = orvane::encode_png(row(w), orvane::png::Channels::rgb).size();
        if (bytes == size_t(w)) at_pixels = w;
        if (bytes + 1 == size_t(w)) below_pixels = w;
    }
    ASSERT_TRUE(at_pixels && below_pixels);
    for (const auto& [width, kind] : {std::pair{*at_pixels, orvane::XCopyKind::jpeg}, {*below_pixels, orvane::XCopyKind::png}}) {
        TempDir dir;
        const orvane::XCopy copy = orvane::save_x_copy(row(width), [] { return uint64_t(1); }, dir.path(), dir / "r.png", {});
        EXPECT_EQ(copy.kind, kind) << width << " px";
    }
}

// An indexed PNG is kept only within X's 5 MB: 256 colours at random
// compress no further.
TEST(XCopy, AnIndexedPngOverFiveMegabytesBecomesAJpeg) {
    Image img = noise(2400, 2400);
    for (size_t i = 0; i < img.byte_size(); i += 4) img.data()[i + 1] = img.data()[i + 2] = 0;  // 256 reds
    ASSERT_GT(orvane::png::encode_indexed_png(img)->size(), FIVE_MB);
    TempDir dir;
    const orvane::XCopy copy = orvane::save_x_copy(img, [] { return uint64_t(20'000'000); }, dir.path(), dir / "i.png", {});
    EXPECT_EQ(copy.kind, orvane::XCopyKind::jpeg);
    EXPECT_LE(copy.bytes, FIVE_MB);
}

TEST(XCopy, TheJobMakesItOnlyWhenSwitchedOnAndSaysSo) {
    TempDir dir;
    write_test_png(dir / "a.png");
    orvane::Config cfg{{"wm_type", "none"}, {"output_dir", (dir / "out").string()}};
    const orvane::JobOutcome without = orvane::run_job(dir / "a.png", cfg, dir / "a.png");
    ASSERT_TRUE(without.ok) << without.error;
    EXPECT_FALSE(without.x_copy);
    EXPECT_EQ(orvane::x_copy_part(without), "");
    EXPECT_EQ(orvane::x_verdict_part(without), "X: そのまま");

    cfg["x_copy_enabled"] = true;
    const orvane::JobOutcome with = orvane::run_job(dir / "a.png", cfg, dir / "a.png");
    ASSERT_TRUE(with.ok) << with.error;
    ASSERT_TRUE(with.x_copy);
    EXPECT_EQ(with.x_copy->path, dir / "out" / "a_x.png");
    EXPECT_EQ(orvane::x_copy_part(with), "X用: a_x.png " + orvane::x::size_text(with.x_copy->bytes));
    EXPECT_LT(with.x_copy->bytes, 1024u * 1024 / 10);  // so that line reads kilobytes
}

TEST(XCopy, TheLineNamesTheCopyItsSizeAndALowQuality) {
    using orvane::XCopyKind;
    const struct {
        XCopyKind kind;
        const char* file;
        uint64_t bytes;
        int quality;
        const char* part;
    } cases[] = {
        {XCopyKind::jpeg, "p_x.jpg", 4'404'020, 93, "X用: p_x.jpg 4.2 MB"},
        {XCopyKind::jpeg, "p_x.jpg", 4'404'020, 80, "X用: p_x.jpg 4.2 MB"},
        {XCopyKind::jpeg, "p_x.jpg", 5'000'000, 79, "X用: p_x.jpg 4.8 MB (品質 79)"},
        {XCopyKind::png, "a_x.png", 1'024, 0, "X用: a_x.png 1.0 kB"},
        {XCopyKind::result, "", 300'000, 0, "X用: そのまま (_wm.png)"},
    };
    for (const auto& c : cases) {
        orvane::JobOutcome outcome;
        outcome.x_copy.emplace();
        outcome.x_copy->kind = c.kind;
        outcome.x_copy->path = c.file;
        outcome.x_copy->bytes = c.bytes;
        outcome.x_copy->quality = c.quality;
        EXPECT_EQ(orvane::x_copy_part(outcome), c.part);
    }
}
