#include <gtest/gtest.h>

#include <cstring>

#include "app/clipboard_payloads.h"

using orvane::Image;
using orvane::rgba;

namespace {

uint32_t u32_at(const std::string& s, size_t off) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[off + size_t(i)]);
    return v;
}

}  // namespace

TEST(ClipboardPayloads, DibV5IsBottomUpBgraWithStraightAlpha) {
    Image img(2, 2);
    const uint32_t px[4] = {rgba(1, 2, 3, 4), rgba(5, 6, 7, 8), rgba(9, 10, 11, 0), rgba(13, 14, 15, 255)};
    std::memcpy(img.data(), px, 16);
    const std::string dib = *orvane::build_dibv5(img);
    ASSERT_EQ(dib.size(), 140u);
    const std::pair<size_t, uint32_t> fields[] = {
        {0, 124}, {4, 2}, {8, 2}, {12, 1 | 32u << 16}, {16, 3}, {20, 16}, {24, 0}, {32, 0},
        {40, 0x00FF0000}, {44, 0x0000FF00}, {48, 0x000000FF}, {52, 0xFF000000}, {56, 0x73524742},
        {92, 0}, {96, 0}, {108, 4}, {112, 0}, {120, 0},
    };
    for (const auto& [off, value] : fields) EXPECT_EQ(u32_at(dib, off), value) << "offset " << off;
    EXPECT_EQ(dib.substr(56, 4), "BGRs");
    // Bottom-left pixel first.
    EXPECT_EQ(dib.substr(124), std::string("\x0b\x0a\x09\x00\x0f\x0e\x0d\xff\x03\x02\x01\x04\x07\x06\x05\x08", 16));
}

TEST(ClipboardPayloads, DibIsFlattenedOntoWhiteWithPaddedRows) {
    Image img(3, 1);
    const uint32_t px[3] = {rgba(10, 20, 30, 255), rgba(0, 0, 0, 0), rgba(0, 0, 0, 128)};
    std::memcpy(img.data(), px, 12);
    const std::string dib = orvane::build_dib_on_white(img);
    ASSERT_EQ(dib.size(), 40u + 12u);
    EXPECT_EQ(u32_at(dib, 0), 40u);
    EXPECT_EQ(u32_at(dib, 4), 3u);
    EXPECT_EQ(u32_at(dib, 8), 1u);
    EXPECT_EQ(u32_at(dib, 12), 1u | 24u << 16);
    EXPECT_EQ(u32_at(dib, 16), 0u);
    EXPECT_EQ(u32_at(dib, 20), 12u);
    EXPECT_EQ(dib.substr(40), std::string("\x1e\x14\x0a\xff\xff\xff\x7f\x7f\x7f\x00\x00\x00", 12));
}

TEST(ClipboardPayloads, DibV5RowsOfAThreePixelImageAreTwelveBytes) {
    Image img(3, 2, rgba(0, 0, 0, 0));
    *img.at(0, 1) = 200;  // bottom-left red
    const std::string dib = *orvane::build_dibv5(img);
    EXPECT_EQ(dib.size(), 124u + 24u);
    EXPECT_EQ(uint8_t(dib[124 + 2]), 200);
    EXPECT_EQ(uint8_t(dib[124 + 3]), 0) << "a fully transparent pixel keeps alpha 0";
}
