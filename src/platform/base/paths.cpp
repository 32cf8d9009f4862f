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

namespace {

// A handle for reading or setting a file's times only; folders open too.
HANDLE open_for_times(const fs::path& p, DWORD access) {
    return CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::error_code last_error() {
    return std::error_code(int(GetLastError()), std::system_category());
}

}  // namespace

std::error_code copy_file_times(const fs::path& from, const fs::path& to) {
    FILETIME accessed{}, written{};
    HANDLE src = open_for_times(from, FILE_READ_ATTRIBUTES);
    if (src == INVALID_HANDLE_VALUE) return last_error();
    const bool read = GetFileTime(src, nullptr, &accessed, &written);
    std::error_code ec = read ? std::error_code() : last_error();
    CloseHandle(src);
    if (ec) return ec;
    HANDLE dst = open_for_times(to, FILE_WRITE_ATTRIBUTES);
    if (dst == INVALID_HANDLE_VALUE) return last_error();
    if (!SetFileTime(dst, nullptr, &accessed, &written)) ec = last_error();
    CloseHandle(dst);
    return ec;
}

std::error_code copy_file_with_times(const fs::path& from, const fs::path& to) {
    // The C++ library's copy_file takes any two files for the same one here
    // (it compares inode numbers, which Windows does not give) and refuses
    // to replace the target.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return last_error();
    return copy_file_times(from, to);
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
    // A name removed meanwhile by someone else leaves the file published.
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) {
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

std::error_code copy_file_with_times(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return ec ? ec : copy_file_times(from, to);
}

#endif

}  // namespace orvane::platform
