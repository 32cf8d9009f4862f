#include "settings/constants.h"

#include "platform/base/paths.h"

namespace orvane {

const std::filesystem::path& APP_DIR() {
    static const std::filesystem::path dir = platform::executable_dir();
    return dir;
}

const std::filesystem::path& CONFIG_PATH() {
    static const std::filesystem::path path = APP_DIR() / "config.json";
    return path;
}

}  // namespace orvane
