#include <gtest/gtest.h>

#include <random>
#include <set>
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

// The system's libdeflate: what the PNG writer's streams must equal.
Bytes system_deflate(const Bytes& in, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, in.size()));
    out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

Bytes own_deflate(const Bytes& in, int level, deflate::Ending ending) {
    const deflate::Compressor c = deflate::new_compressor(level);
    Bytes out(deflate::bound(in.size()));
    out.resize(deflate::compress(c.get(), in.data(), in.size(), out.data(), out.size(), ending));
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

// Whole, a stream is the system libdeflate's; joinable and followed by
// another, it decodes to both inputs.
TEST(DeflateParts, WholeAsTheSystemsAndJoinableToTheNext) {
    std::set<size_t> growths;
    unsigned seed = 1;
    for (const std::string kind : {"noise", "text", "mixed"})
        for (size_t size : {0, 1, 5, 37, 300, 4099, 70001, 300007})
            for (int level : {0, 1, 6, 9, 12}) {
                const Bytes a = content(kind, size, seed++), b = content("mixed", 5000, seed++);
                const Bytes whole = own_deflate(a, level, deflate::Ending::whole);
                ASSERT_TRUE(whole == system_deflate(a, level)) << kind << " " << size << " level " << level;
                Bytes joined = own_deflate(a, level, deflate::Ending::joinable);
                growths.insert(joined.size() - whole.size());
                const Bytes tail = system_deflate(b, 1);
                joined.insert(joined.end(), tail.begin(), tail.end());

                Bytes both = a;
                both.insert(both.end(), b.begin(), b.end());
                ASSERT_EQ(inflate(joined, both.size()), both) << kind << " " << size << " level " << level;
            }
    // Both ways of placing the empty block's header occurred: in the last
    // byte's padding and in a byte of its own.
    EXPECT_EQ(growths, (std::set<size_t>{4, 5}));
}

TEST(DeflateParts, TooLittleRoomGivesNothing) {
    const Bytes a = content("mixed", 20000, 7);
    const deflate::Compressor c = deflate::new_compressor(6);
    const size_t joinable = own_deflate(a, 6, deflate::Ending::joinable).size();
    Bytes out(joinable);
    for (const auto ending : {deflate::Ending::whole, deflate::Ending::joinable})
        for (size_t room : {size_t(0), size_t(3), joinable / 2})
            EXPECT_EQ(deflate::compress(c.get(), a.data(), a.size(), out.data(), room, ending), 0u) << room;
}

}  // namespace
}  // namespace orvane
