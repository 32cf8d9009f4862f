#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_blocks.h"

namespace orvane {

// Appends of every size around the block sizes (64 KB, then doubling) keep
// the bytes and their order, and pieces() and joined() agree.
TEST(ByteBlocks, KeepsTheBytesInOrderAcrossBlocks) {
    const std::vector<std::vector<size_t>> cases{
        {}, {1}, {65536}, {65535, 1, 1}, {65537}, {100, 300000, 7}, {131072, 131072, 1}, {1 << 20, 5},
    };
    for (const std::vector<size_t>& sizes : cases) {
        ByteBlocks blocks;
        std::string expected;
        for (size_t n : sizes) {
            std::string part(n, '\0');
            for (size_t i = 0; i < n; ++i) part[i] = char((expected.size() + i) * 7 % 251);
            blocks.append(part);
            expected += part;
        }
        EXPECT_EQ(blocks.size(), expected.size());
        EXPECT_TRUE(blocks.joined() == expected) << "after " << sizes.size() << " appends";
        std::string from_pieces;
        for (std::string_view piece : blocks.pieces()) from_pieces += piece;
        EXPECT_TRUE(from_pieces == expected);
    }
}

// A room partly written is continued, not left behind.
TEST(ByteBlocks, RoomPartlyWrittenIsContinued) {
    ByteBlocks blocks;
    std::span<char> room = blocks.room();
    std::memcpy(room.data(), "abc", 3);
    blocks.wrote(3);
    room = blocks.room();
    std::memcpy(room.data(), "de", 2);
    blocks.wrote(2);
    EXPECT_EQ(blocks.joined(), "abcde");
    EXPECT_EQ(blocks.pieces().size(), 1u);
}

}  // namespace orvane
