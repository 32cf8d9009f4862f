// Any bytes as a BMP file for our own reader: an image of the size its
// headers give, or a bmp::Error; never a crash, another exception or a read
// out of bounds. The header-only reading must agree on the size.
#include <cstdlib>
#include <span>

#include "imaging/bmp/reader.h"

namespace {

struct TooLarge {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane::Size header;
    try {
        const orvane::Image img = orvane::bmp::read_bmp(std::span(data, size), [&](orvane::Size s) {
            header = s;
            if (int64_t(s.width) * s.height > 16'000'000) throw TooLarge{};
        });
        if (img.width() != header.width || img.height() != header.height) std::abort();
        if (orvane::bmp::read_bmp_size(std::span(data, size)) != header) std::abort();
    } catch (const orvane::bmp::Error&) {
    } catch (const TooLarge&) {
    }
    return 0;
}
