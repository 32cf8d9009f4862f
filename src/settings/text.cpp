/*
 * Trims UTF-8 text and formats numbers with fixed decimals. trim decodes code points forward from
 * the start and finds them backward from the end by stepping over continuation bytes, so
 * multi-byte spaces are recognised on both sides.
 */
#include "settings/text.h"

#include <cstdio>

namespace orvane {
namespace {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

// Decodes the code point starting at `i`; sets `len` to its byte length.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    len = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    // A sequence cut off by the end of the text counts as one byte, which keeps the loop below
    // inside the view.
    if (i + len > s.size()) len = 1;
    if (len == 1) return b;
    // Keeps the lead byte's payload bits: for E3 80 80 the mask is 0x0f, leaving 3, and two shifts
    // by 6 give U+3000.
    char32_t c = b & (0xff >> (len + 1));
    for (size_t k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return c;
}

// Byte offset where the code point that ends at `end` starts.
size_t start_before(std::string_view s, size_t end) {
    // `end` must be above 0.
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
    return i;
}

}  // namespace

std::string trim(std::string_view text) {
    size_t begin = 0, len = 0;
    while (begin < text.size() && is_unicode_space(decode_at(text, begin, len))) begin += len;
    size_t end = text.size();
    while (end > begin) {
        size_t start = start_before(text, end);
        // A code point that does not end exactly at `end` means malformed bytes, and trimming
        // stops there.
        if (!is_unicode_space(decode_at(text, start, len)) || start + len != end) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string fixed_decimals(double value, int decimals) {
    // The first call only measures; the second needs one byte more for the terminator.
    std::string out(size_t(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
    std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
    return out;
}

}  // namespace orvane
