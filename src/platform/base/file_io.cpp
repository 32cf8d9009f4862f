#include "platform/base/file_io.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvane::platform {

#ifdef _WIN32

namespace {

std::error_code last_error(DWORD err = GetLastError()) { return {int(err), std::system_category()}; }

}  // namespace

NewFile::~NewFile() {
    if (handle_) CloseHandle(handle_);
}

std::error_code NewFile::create(const std::filesystem::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    handle_ = h;
    return {};
}

std::error_code NewFile::write(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), n = 0;
        if (!WriteFile(handle_, bytes.data() + done, chunk, &n, nullptr)) return last_error();
        done += n;
    }
    return {};
}

std::error_code NewFile::finish() {
    DWORD err = FlushFileBuffers(handle_) ? 0 : GetLastError();
    if (!CloseHandle(handle_) && !err) err = GetLastError();
    handle_ = nullptr;
    return err ? last_error(err) : std::error_code();
}

#else

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::error_code NewFile::create(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd_ < 0 ? std::error_code(errno, std::generic_category()) : std::error_code();
}

std::error_code NewFile::write(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) return {errno, std::generic_category()};
        if (n > 0) done += size_t(n);
    }
    return {};
}

std::error_code NewFile::finish() {
    int err = ::fsync(fd_) != 0 ? errno : 0;
    if (::close(fd_) != 0 && !err) err = errno;
    fd_ = -1;
    return err ? std::error_code(err, std::generic_category()) : std::error_code();
}

#endif

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    NewFile file;
    std::error_code ec = file.create(path);
    if (!ec) ec = file.write(bytes);
    return ec ? ec : file.finish();
}

}  // namespace orvane::platform
