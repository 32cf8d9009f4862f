#include "imaging/vips_start.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <vips/vips.h>

namespace orvane {
namespace {

#ifndef _WIN32
// libvips looks for its optional modules (HEIF, PDF, ImageMagick and more)
// under its install prefix, which VIPSHOME names. We call its JPEG, TIFF and
// WebP loaders by name and never one of those, and loading them and all
// they link took some 16 ms of every start, so the prefix is one under
// which no module can be while it starts. The Windows package is built
// without them.
class NoModules {
public:
    NoModules() {
        if (const char* home = std::getenv(NAME)) before_ = home;
        setenv(NAME, "/dev/null", 1);
    }
    ~NoModules() {
        if (before_)
            setenv(NAME, before_->c_str(), 1);
        else
            unsetenv(NAME);
    }

private:
    static constexpr const char* NAME = "VIPSHOME";
    std::optional<std::string> before_;
};
#else
struct NoModules {};
#endif

}  // namespace

bool start_image_library(const char* argv0) {
    {
        const NoModules no_modules;
        if (VIPS_INIT(argv0)) return false;
    }
    vips_cache_set_max(0);
    return true;
}

}  // namespace orvane
