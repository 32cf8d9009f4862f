/*
 * Reads none of its arguments and throws std::logic_error on every call.
 */
#include "imaging/text_render.h"

#include <stdexcept>

namespace orvane {

Image render_text_watermark(const std::string&, const std::string&, const std::string&, int) {
    throw std::logic_error("text rendering not built yet");
}

}  // namespace orvane
