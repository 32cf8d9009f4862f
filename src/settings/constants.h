#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

// The build passes the project's version in.
inline constexpr std::string_view VERSION = ORVANE_VERSION;

// Compared with the lower-cased last extension of a dropped file.
inline const std::set<std::string, std::less<>> SUPPORTED_EXTS = {".jpg", ".bmp", ".jpeg", ".png",
                                                                   ".tif", ".tiff", ".webp"};

// A file (not a folder) whose lower-cased last extension is supported.
bool is_supported_image(const std::filesystem::path& path);

// The folder of the running executable, absolute with links resolved.
const std::filesystem::path& APP_DIR();
const std::filesystem::path& CONFIG_PATH();

}  // namespace orvane
