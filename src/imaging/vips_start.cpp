#include "imaging/vips_start.h"

#include <vips/vips.h>

namespace orvane {

bool start_image_library(const char* argv0) {
    if (VIPS_INIT(argv0)) return false;
    vips_cache_set_max(0);
    return true;
}

}  // namespace orvane
