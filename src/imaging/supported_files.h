#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace orvane {

// The name endings of the formats the decoders take (see decode.h), compared
// with the lower-cased last extension of a dropped file.
inline const std::set<std::string, std::less<>> SUPPORTED_EXTS = {".jpg", ".bmp", ".jpeg", ".png",
                                                                   ".tif", ".tiff", ".webp"};

// The same formats as a file picker's patterns, the recommended ones first.
inline constexpr const char* IMAGE_FILE_PATTERNS = "*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff";

// A file (not a folder) whose lower-cased last extension is supported.
bool is_supported_image(const std::filesystem::path& path);

}  // namespace orvane
