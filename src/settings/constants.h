#pragma once

#include <filesystem>
#include <string_view>

namespace orvane {

// The build passes the project's version in.
inline constexpr std::string_view VERSION = ORVANE_VERSION;

// The folder of the running executable, absolute with links resolved.
const std::filesystem::path& app_folder();
// The settings record, config.json beside the executable.
const std::filesystem::path& settings_file();

}  // namespace orvane
