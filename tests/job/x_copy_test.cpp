#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "imaging/decode.h"
#include "imaging/jpeg_writer.h"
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

TEST(XCopy, FewColoursStayAnExactPngBesideTheResult) {
    TempDir dir;
    Image art(600, 400, rgba(250, 240, 10));
    for (int y = 100; y < 300; ++y) std::memset(art.row(y), 0, 600 * 4);  // a transparent band
    art.at(5, 5)[0] = 7;
    write_test_png(dir / "art.png");  // the dropped file: only its name counts here
    const orvane::XCopy copy = orvane::save_x_copy(art, [] { return uint64_t(10'000); }, dir.path(), dir / "art.png", {255, 255, 255});
    EXPECT_EQ(copy.path, dir / "art_x.png");
    EXPECT_TRUE(copy.png);
    EXPECT_TRUE(copy.scaled.empty());  // the result's own pixels
    const std::string file = read_bytes(copy.path);
    EXPECT_EQ(copy.bytes, file.size());
    EXPECT_EQ(uint8_t(file[25]), 3) << "an indexed PNG";
    EXPECT_TRUE(orvane::testing::same_pixels(orvane::load_image(copy.path), art));
}

TEST(XCopy, ANoisyPictureBecomesAJpegWithinXsLimitAtItsLongSide) {
    TempDir dir;
    const Image big = noise(8000, 6000);
    const orvane::XCopy copy = orvane::save_x_copy(big, [] { return uint64_t(150'000'000); }, dir.path(), dir / "noise.png", {255, 255, 255});
    EXPECT_EQ(copy.path, dir / "noise_x.jpg");
    EXPECT_FALSE(copy.png);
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
    const orvane::XCopy copy = orvane::save_x_copy(img, [] { return uint64_t(50'000'000); }, dir.path(), dir / "p.png", {200, 0, 0});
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
    const orvane::XCopy expected = orvane::save_x_copy(photo, [] { return uint64_t(20'000'000); }, alone.path(), alone / "p.jpg", {0, 0, 0});
    Image result(4400, 500, rgba(255, 0, 255));
    orvane::XCopyStart start({0, 0, 0});
    int told = 0;
    for (int rows : {1, 270, 277, 400, 500}) {
        std::memcpy(result.row(told), photo.row(told), photo.stride() * size_t(rows - told));
        start.rows_final(result, told = rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const orvane::XCopy copy = orvane::save_x_copy(result, [] { return uint64_t(20'000'000); }, started.path(), started / "p.jpg", {0, 0, 0}, &start);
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
    orvane::XCopyStart start({255, 255, 255});
    start.rows_final(result, 300);
}  // no hang: the thread waiting for row 300 on stops

// The highest quality that fits is kept, whether the qualities are judged
// on sampled bands first (pictures of 2048 rows and more) or made one after
// another. Fitted Huffman tables cost time and memory, so they are made
// only where they keep a step of quality the standard tables would lose.
TEST(XCopy, TheHighestQualityThatFitsIsKeptWithFittedTablesOnlyWhereTheyKeepIt) {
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
        double over;  // the standard tables' quality-95 bytes against the limit
        int quality;
        HuffmanTables tables;
    };
    for (const Case& c : {Case{false, 1.03, 95, HuffmanTables::fitted}, {false, 1.2, 90, HuffmanTables::standard},
                          {true, 0.85, 95, HuffmanTables::standard}, {true, 1.03, 95, HuffmanTables::fitted},
                          {true, 1.2, 90, HuffmanTables::standard}}) {
        TempDir dir;
        // Rows of noise, or 2100 rows about half noise.
        const int rows = c.sampled ? 2100 : int(c.over * FIVE_MB / whole_rows / WIDTH);
        const int noisy = c.sampled ? int(c.over * FIVE_MB / half_rows / rows) / 8 * 8 : WIDTH;
        ASSERT_LE(noisy, WIDTH);
        const Image img = picture(rows, noisy);
        ASSERT_EQ(orvane::encode_jpeg(img, {}, 95, HuffmanTables::standard).size() > FIVE_MB, c.over > 1) << rows << " rows, " << c.over;
        const std::string expected = orvane::encode_jpeg(img, {}, c.quality, c.tables);
        ASSERT_LE(expected.size(), FIVE_MB);
        const orvane::XCopy copy = orvane::save_x_copy(img, [] { return uint64_t(30'000'000); }, dir.path(), dir / "n.png", {});
        EXPECT_TRUE(read_bytes(copy.path) == expected)
            << rows << " rows: not the JPEG at quality " << c.quality << " expected at " << c.over;
    }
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
    EXPECT_EQ(orvane::x_copy_part(with), "X用: a_x.png 0.0 MB");
}
