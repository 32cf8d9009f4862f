#pragma once

#include <filesystem>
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

    // Creates `path`, failing with errc::file_exists if it exists.
    std::error_code create(const std::filesystem::path& path);
    std::error_code write(std::string_view bytes);
    std::error_code finish();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE; null when closed
#else
    int fd_ = -1;
#endif
};

// Creates `path` (failing if it exists), writes `bytes` and flushes them to
// the disk before closing.
std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orvane::platform
