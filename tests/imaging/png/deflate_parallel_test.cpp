#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <libdeflate.h>

#include "imaging/png/deflate_parallel.h"

namespace orvane {
namespace {

using Bytes = std::vector<uint8_t>;

// Content that makes libdeflate choose each block type: noise is stored,
// a few bytes get the fixed code, long structured text a dynamic one.
Bytes content(const std::string& kind, size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) {
        if (kind == "noise")
            out[i] = uint8_t(rng());
        else if (kind == "text")
            out[i] = uint8_t("the quick brown fox jumps over the lazy dog "[(i * 7 + rng() % 3) % 44]);
        else
            out[i] = uint8_t(i / 512 % 2 ? rng() : i % 7);  // noise and runs in turn
    }
    return out;
}

Bytes raw_deflate(const Bytes& in, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, in.size()));
    out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

Bytes inflate(const Bytes& stream, size_t size) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Bytes out(size);
    size_t got = 0;
    const libdeflate_result r = libdeflate_deflate_decompress(d, stream.data(), stream.size(), out.data(), size, &got);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
    out.resize(got);
    return out;
}

// A stream made joinable and followed by another decodes to both inputs.
TEST(MakeJoinable, JoinedStreamsDecodeToBothInputs) {
    std::set<size_t> growths;
    unsigned seed = 1;
    for (const std::string kind : {"noise", "text", "mixed"})
        for (size_t size : {0, 1, 5, 37, 300, 4099, 70001, 300007})
            for (int level : {1, 6, 12}) {
                const Bytes a = content(kind, size, seed++), b = content("mixed", 5000, seed++);
                Bytes joined = raw_deflate(a, level);
                const size_t before = joined.size();
                joined.resize(before + 5);
                joined.resize(deflate::make_joinable(joined.data(), before));
                growths.insert(joined.size() - before);
                const Bytes tail = raw_deflate(b, 1);
                joined.insert(joined.end(), tail.begin(), tail.end());

                Bytes both = a;
                both.insert(both.end(), b.begin(), b.end());
                ASSERT_EQ(inflate(joined, both.size()), both) << kind << " " << size << " level " << level;
            }
    // Both ways of placing the empty block's header occurred: in the last
    // byte's padding and in a byte of its own.
    EXPECT_EQ(growths, (std::set<size_t>{4, 5}));
}

TEST(MakeJoinable, MalformedStreamsAreRefused) {
    // Cut anywhere, a stream ends before its final block does.
    for (const std::string kind : {"noise", "text", "mixed"})
        for (int level : {1, 12}) {
            const Bytes valid = raw_deflate(content(kind, 20000, 3), level);
            for (size_t cut = 0; cut < valid.size(); cut += 1 + valid.size() / 40) {
                Bytes truncated(valid.begin(), valid.begin() + long(cut));
                truncated.resize(cut + 5);
                EXPECT_THROW(deflate::make_joinable(truncated.data(), cut), std::runtime_error) << kind << " cut " << cut;
            }
        }
    Bytes reserved_type = {0x07, 0, 0, 0, 0, 0, 0, 0};  // final block of type 3
    EXPECT_THROW(deflate::make_joinable(reserved_type.data(), 1), std::runtime_error);
    Bytes bad_stored = {0x01, 0x05, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0};  // LEN 5, NLEN not its complement
    EXPECT_THROW(deflate::make_joinable(bad_stored.data(), 5), std::runtime_error);
}

}  // namespace
}  // namespace orvane
