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

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {int(GetLastError()), std::system_category()};
    DWORD err = 0;
    for (size_t done = 0; done < bytes.size() && !err;) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), n = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr)) err = GetLastError();
        done += n;
    }
    if (!err && !FlushFileBuffers(h)) err = GetLastError();
    if (!CloseHandle(h) && !err) err = GetLastError();
    return err ? std::error_code(int(err), std::system_category()) : std::error_code();
}

#else

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {errno, std::generic_category()};
    int err = 0;
    for (size_t done = 0; done < bytes.size() && !err;) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += size_t(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    return err ? std::error_code(err, std::generic_category()) : std::error_code();
}

#endif

}  // namespace orvane::platform
