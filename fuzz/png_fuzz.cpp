// Any bytes as a PNG file for our own reader: an image of the size its
// header gives, or a png::Error; never a crash, another exception or a read
// out of bounds. The fuzz build ignores CRCs so that mutated files get past
// the chunk checks. The header-only reading must agree on the size.
#include <cstdlib>
#include <span>

#include "imaging/png/reader.h"

namespace {

struct TooLarge {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane::Size header;
    try {
        const orvane::png::Decoded d = orvane::png::read_png(std::span(data, size), [&](orvane::Size s) {
            header = s;
            if (int64_t(s.width) * s.height > 16'000'000) throw TooLarge{};
        });
        if (d.pixels.width() != header.width || d.pixels.height() != header.height) std::abort();
        if (d.orientation < 1 || d.orientation > 8) std::abort();
        if (orvane::png::read_png_info(std::span(data, size)).size != header) std::abort();
    } catch (const orvane::png::Error&) {
    } catch (const TooLarge&) {
    }
    return 0;
}
