#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view VERSION = "2.6.1";
inline constexpr std::string_view DEFAULT_POST_URL = "https://x.com/intent/post";
// How a moved original is named when no pattern is set.
inline constexpr std::string_view DEFAULT_ORIGINAL_PATTERN = "{NAME}.{EXT}";

inline constexpr std::array<std::string_view, 6> POSITIONS = {"右下", "左下", "右上", "左上", "中央", "カスタム"};

// Compared with the lower-cased last extension of a dropped file.
inline const std::set<std::string, std::less<>> SUPPORTED_EXTS = {".jpg", ".bmp", ".jpeg", ".png",
                                                                   ".tif", ".tiff", ".webp"};

// A file (not a folder) whose lower-cased last extension is supported.
bool is_supported_image(const std::filesystem::path& path);

// The folder of the running executable, absolute with links resolved.
const std::filesystem::path& APP_DIR();
const std::filesystem::path& CONFIG_PATH();
const std::filesystem::path& CONFIG_BACKUP_PATH();

}  // namespace orvane
