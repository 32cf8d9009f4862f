/*
 * Works out the executable's folder and the settings path on first use and keeps both for the
 * process's life.
 */
#include "settings/constants.h"

#include "platform/base/paths.h"

namespace orvane {

const std::filesystem::path& app_folder() {
    static const std::filesystem::path dir = platform::executable_dir();
    return dir;
}

const std::filesystem::path& settings_file() {
    static const std::filesystem::path path = app_folder() / "config.json";
    return path;
}

}  // namespace orvane
