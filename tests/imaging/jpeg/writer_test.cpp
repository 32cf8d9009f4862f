#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "imaging/jpeg_writer.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// Smooth gradients under a little noise, half transparent on the left: what
// a photograph with a cut-out looks like to the encoder.
Image picture(int w, int h) {
    std::mt19937 rng(3);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t((x + y) % 256 / 2 + rng() % 32);
            p[3] = x < w / 2 ? uint8_t(x * 255 / (w / 2)) : 255;
        }
    return img;
}

Image decoded(const std::string& jpeg, const TempDir& dir) {
    write_bytes(dir / "out.jpg", jpeg);
    return load_image(dir / "out.jpg");
}

// The picture laid on `bg` by hand: opaque throughout.
Image laid_on(const Image& img, Rgb bg) {
    Image flat(img.width(), img.height());
    const uint8_t b[3] = {bg.r, bg.g, bg.b};
    for (size_t i = 0; i < img.byte_size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) flat.data()[i + c] = over_opaque(img.data()[i + c], img.data()[i + 3], b[c]);
        flat.data()[i + 3] = 255;
    }
    return flat;
}

double mean_error(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.byte_size(); ++i) sum += std::abs(int(a.data()[i]) - int(b.data()[i]));
    return sum / double(a.byte_size());
}

}  // namespace

TEST(JpegEncoder, RowsHandedOverInBandsGiveTheWholePicturesBytes) {
    const Image img = picture(301, 317);
    for (int quality : {90, 60}) {
        const std::string whole = encode_jpeg(img, {10, 20, 30}, quality, HuffmanTables::standard);
        for (int band : {1, 7, 16, 17, 300}) {
            JpegEncoder encoder({img.width(), img.height()}, {10, 20, 30}, quality, HuffmanTables::standard);
            for (int y = 0; y < img.height(); y += band) encoder.add(img, y, std::min(band, img.height() - y));
            EXPECT_TRUE(encoder.finish().joined() == whole) << "other bytes from bands of " << band << " at " << quality;
        }
    }
}

// Opaque rows are taken as they are and the others laid on the background:
// rows of both kinds, a single transparent pixel among them, give the bytes
// of the picture flattened beforehand.
TEST(JpegEncoder, TransparencyIsLaidOnTheBackgroundRowByRow) {
    Image img = picture(203, 64);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width() / 2; ++x) img.at(x, y)[3] = y % 3 == 0 ? uint8_t(x) : 255;
    // One transparent pixel in an otherwise opaque row: at each place of a
    // four-pixel step, and in the row's tail.
    for (const int x : {196, 197, 198, 199, 202}) img.at(x, 10 + 3 * (x - 196))[3] = 0;
    const Rgb bg{200, 40, 90};
    for (int quality : {60, 95})
        EXPECT_EQ(encode_jpeg(img, bg, quality, HuffmanTables::standard),
                  encode_jpeg(laid_on(img, bg), {}, quality, HuffmanTables::standard))
            << "quality " << quality;
}

// Fitted tables only code the same coefficients in fewer bits.
TEST(JpegEncoder, FittedTablesAreSmallerAndDecodeToTheSamePixels) {
    TempDir dir;
    const Image img = picture(640, 480);
    const Image flat = laid_on(img, {255, 255, 255});
    const std::string standard = encode_jpeg(img, {255, 255, 255}, 95, HuffmanTables::standard);
    const std::string fitted = encode_jpeg(img, {255, 255, 255}, 95, HuffmanTables::fitted);
    EXPECT_LT(fitted.size(), standard.size());
    const Image back = decoded(standard, dir);
    EXPECT_TRUE(testing::same_pixels(decoded(fitted, dir), back));
    EXPECT_LT(mean_error(back, flat), 1.5) << "quality 95 of the picture laid on white";
    EXPECT_EQ(standard.find("Exif"), std::string::npos);
    const size_t sof = standard.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(uint8_t(standard[sof + 11 + 3 * size_t(c)]), 0x11) << "full-resolution colour";
}

TEST(JpegEncoder, RowsThatDoNotFitAreRefused) {
    const Image img = picture(40, 30);
    JpegEncoder encoder({40, 20}, {}, 80, HuffmanTables::standard);
    EXPECT_THROW(encoder.add(picture(41, 30), 0, 10), std::invalid_argument);
    EXPECT_THROW(encoder.add(img, 25, 10), std::invalid_argument);
    EXPECT_THROW(encoder.add(img, 0, 21), std::invalid_argument);
    encoder.add(img, 0, 15);
    EXPECT_THROW(encoder.finish(), std::logic_error);
    encoder.add(img, 15, 5);
    EXPECT_NO_THROW(encoder.finish());
    EXPECT_THROW(encode_jpeg(Image(), {}, 80, HuffmanTables::standard), std::invalid_argument);
}

}  // namespace orvane
