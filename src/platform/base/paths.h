#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::platform {

// UTF-8 text <-> path, independent of the process code page on Windows.
std::filesystem::path path_from_utf8(const std::string& s);
std::string utf8_of(const std::filesystem::path& p);

// The folder holding the running executable, absolute with links resolved.
std::filesystem::path executable_dir();

// Whether two resolved paths name the same place: letter case is ignored
// where the file system ignores it (Windows) and counts elsewhere.
bool same_resolved_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Renames without ever replacing an existing target: fails with
// errc::file_exists when `to` exists, and with errc::cross_device_link when
// the two lie on different volumes.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives `to` the access and modification times of `from`.
std::error_code copy_file_times(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the file `from` to `to`, replacing a file there, with its access and
// modification times.
std::error_code copy_file_with_times(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace orvane::platform
