#include "platform/base/paths.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace orvane::platform {

fs::path path_from_utf8(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

std::string utf8_of(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

#ifdef _WIN32

fs::path executable_dir() {
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    buf.resize(n);
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path(buf), ec);
    return (ec ? fs::absolute(fs::path(buf)) : exe).parent_path();
}

bool same_resolved_path(const fs::path& a, const fs::path& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target fails the call, and
    // without MOVEFILE_COPY_ALLOWED another volume does too.
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    if (err == ERROR_NOT_SAME_DEVICE) return std::make_error_code(std::errc::cross_device_link);
    return std::error_code(int(err), std::system_category());
}

std::error_code copy_file_times(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::last_write_time(to, fs::last_write_time(from, ec), ec);
    return ec;
}

#else

fs::path executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    fs::path resolved = fs::weakly_canonical(exe, ec);
    return (ec ? exe : resolved).parent_path();
}

bool same_resolved_path(const fs::path& a, const fs::path& b) {
    return a == b;
}

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS)
        return std::error_code(errno, std::generic_category());
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing
    // target just the same, and the old name is then removed.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // No hard links here either (FAT): let the caller copy instead.
        if (errno == EPERM || errno == ENOTSUP) return std::make_error_code(std::errc::cross_device_link);
        return std::error_code(errno, std::generic_category());
    }
    if (::unlink(from.c_str()) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        return std::error_code(err, std::generic_category());
    }
    return {};
}

std::error_code copy_file_times(const fs::path& from, const fs::path& to) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return std::error_code(errno, std::generic_category());
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0)
        return std::error_code(errno, std::generic_category());
    return {};
}

#endif

}  // namespace orvane::platform
