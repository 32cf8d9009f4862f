#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvane::platform {

// Creates `path` (failing if it exists), writes `bytes` and flushes them to
// the disk before closing, so a later rename publishes complete content.
std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvane::platform
