#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane::platform {

// An exclusive lock on a file, told to every process that asks for the
// lock: in other PID namespaces too and, where the file system passes locks
// on (NFS, SMB), on other computers. It is held until the object goes away
// or its process ends, however that ends, and it stays with the file through
// a rename. It is advisory: it keeps out only those who ask for it.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Creates the empty file `path`, failing with errc::file_exists if it
    // exists. `hidden` marks it hidden where a leading dot in the name does
    // not (Windows).
    std::error_code create(const std::filesystem::path& path, bool hidden = false);
    // Opens the existing regular file `path`, not through a symbolic link.
    std::error_code open(const std::filesystem::path& path);
    // Takes the lock without waiting; while another holds it, fails with
    // errc::resource_unavailable_try_again. A file system without locks
    // fails with its own reason.
    std::error_code lock();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE; null when closed
#else
    int fd_ = -1;
#endif
};

// A file written front to back, for content that is produced in pieces.
// finish() flushes it to the disk before closing, so a later rename
// publishes complete content; a file not finished is closed as it stands
// when destroyed.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Opens the existing file `path`, made empty by FileLock::create, for
    // writing from its start. Others may open and remove it meanwhile.
    std::error_code open(const std::filesystem::path& path);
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
