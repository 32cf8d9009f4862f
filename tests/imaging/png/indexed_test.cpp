/*
 * Encodes generated pictures as palette PNGs and compares the pixels that read_png and libpng get
 * back with the originals. Given one colour more than a palette holds, the same generator shows
 * the encoder declining and palette_of keeping to its limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/png/indexed.h"
#include "imaging/png/reader.h"
#include "support/image_fixtures.h"
#include "support/libpng_reference.h"

using orvane::Image;
using orvane::rgba;

namespace {

// `colours` distinct colours in runs and scattered, some translucent, one
// fully transparent with a colour of its own.
Image art(int colours) {
    Image img(97, 61);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Runs of three pixels, moved on by seven colours per row. The sum takes every value
            // from 0 to 452, so even 257 colours all occur.
            const int k = (x / 3 + y * 7) % colours;
            // Colour 256 wraps to the red, green and blue of colour 0 and differs in alpha alone,
            // 255 against 0.
            const uint32_t c = rgba(uint8_t(k * 37), uint8_t(k * 11), uint8_t(255 - k), uint8_t(k % 5 == 0 ? k % 256 : 255));
            std::memcpy(img.at(x, y), &c, 4);
        }
    return img;
}

}  // namespace

TEST(IndexedPng, HoldsEveryPixelAsOursAndLibpngReadIt) {
    for (const int colours : {1, 2, 17, 256}) {
        const Image img = art(colours);
        const std::optional<std::string> file = orvane::png::encode_indexed_png(img);
        ASSERT_TRUE(file) << colours;
        // Signature 8, chunk length and name 8, width and height 8, depth 1: the colour type is
        // byte 25.
        EXPECT_EQ(uint8_t((*file)[25]), 3) << "colour type";
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(file->data()), file->size());
        EXPECT_TRUE(orvane::testing::same_pixels(orvane::png::read_png(bytes, [](orvane::Size) {}).pixels, img)) << colours;
        const std::optional<Image> by_libpng = orvane::testing::libpng_decode(*file);
        ASSERT_TRUE(by_libpng) << colours;
        EXPECT_TRUE(orvane::testing::same_pixels(*by_libpng, img)) << colours;
        EXPECT_NE(file->find("tRNS"), std::string::npos) << colours;  // colour 0 is transparent
    }
    const std::optional<std::string> opaque = orvane::png::encode_indexed_png(Image(5, 4, rgba(1, 2, 3)));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->find("tRNS"), std::string::npos);
}

TEST(IndexedPng, MoreThan256ColoursAreNotIndexed) {
    const Image img = art(257);
    EXPECT_FALSE(orvane::png::encode_indexed_png(img));
    EXPECT_FALSE(orvane::png::palette_of(img, 256));
    ASSERT_TRUE(orvane::png::palette_of(img, 257));
    EXPECT_EQ(orvane::png::palette_of(img, 257)->size(), 257u);
}
