#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace orvane::platform {

// A file that is created new and written front to back, for content that is
// produced in pieces. finish() flushes it to the disk before closing, so a
// later rename publishes complete content; a file not finished is closed
// as it stands when destroyed.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
#ifdef _WIN32
    NewFile(NewFile&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
#else
    NewFile(NewFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
#endif
    ~NewFile();

    // Creates `path`, failing with errc::file_exists if it exists. `hidden`
    // marks it hidden where a leading dot in the name does not (Windows).
    std::error_code create(const std::filesystem::path& path, bool hidden = false);
    std::error_code write(std::string_view bytes);
    std::error_code finish();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE; null when closed
#else
    int fd_ = -1;
#endif
};

// Hands the content of the regular file `path` to `sink` front to back, in
// pieces of at most 1 MiB; a failure from `sink` ends the reading and is
// returned. Anything but a regular file (a folder, a pipe, a device) fails
// with errc::invalid_argument before a byte is read: reading it could block
// or never end.
std::error_code read_in_pieces(const std::filesystem::path& path,
                               const std::function<std::error_code(std::string_view)>& sink);
// The whole content of the regular file `path`, refused like read_in_pieces.
std::error_code read_regular_file(const std::filesystem::path& path, std::string& out);

}  // namespace orvane::platform
