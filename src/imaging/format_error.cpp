/*
 * Expands numbered placeholders in a single pass, so braces inside an inserted detail are not
 * expanded again.
 */
#include "imaging/format_error.h"

namespace orvane {

std::string fill_in(std::string_view text, std::initializer_list<std::string> details) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // 10 stands for no placeholder; a character below '0' wraps to a huge index and stays
        // literal too.
        const size_t n = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}' ? size_t(text[i + 1] - '0') : 10;
        if (n < details.size()) {
            out += details.begin()[n];
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace orvane
