/*
 * Locks, writes and reads files through the system's own calls, once for Windows and once for
 * POSIX, with the same results for callers. A FileLock is first given its file by create() or
 * open() and then asked to lock(); a NewFile goes through open(), write() and finish(). Failures
 * come back as codes: those of the system keep its number, while refusals decided here use a
 * portable errc. Destructors close whatever is still open, so an early return needs no cleanup.
 */
#include "platform/base/file_io.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane::platform {
namespace {

constexpr size_t PIECE = size_t(1) << 20;

}  // namespace

#ifdef _WIN32

namespace {

// The default argument is evaluated at each call, so call this before anything else can change the
// thread's last error, or pass a code saved earlier.
std::error_code last_error(DWORD err = GetLastError()) { return {int(err), std::system_category()}; }

// Closes the file on every way out of read_in_pieces, also when the sink throws. It does not check
// the handle, so it must be given a valid one, and a copy would close it twice.
struct Handle {
    HANDLE h;
    ~Handle() { CloseHandle(h); }
};

// Every sharing is allowed, so that the file can be locked, written and
// published by rename or removed while others have it open.
HANDLE open_shared(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, flags, nullptr);
}

// Byte-range locks on Windows bar reading and writing the range, so the lock
// is on one byte far beyond any content.
OVERLAPPED lock_range() {
    // The two halves make 0x7FFFFFFFFFFFFFFE, which is 2^63 - 2. lock() and the destructor must
    // name the same range, or the unlock would not match.
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    return at;
}

}  // namespace

FileLock::~FileLock() {
    // Null means that no file was ever opened. A file opened but never locked goes on, and the
    // failed unlock is ignored.
    if (!handle_) return;
    OVERLAPPED at = lock_range();
    UnlockFileEx(handle_, 0, 1, 0, &at);  // at once, not whenever the system gets round to it
    CloseHandle(handle_);
}

std::error_code FileLock::create(const std::filesystem::path& path, bool hidden) {
    // CREATE_NEW checks and creates in one step, so of two processes trying the same name only one
    // succeeds.
    HANDLE h = open_shared(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                           hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    handle_ = h;
    return {};
}

std::error_code FileLock::open(const std::filesystem::path& path) {
    HANDLE h = open_shared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    // Stored before the checks below, so that the destructor closes the handle when they refuse
    // the file.
    handle_ = h;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return last_error();
    // The link itself was opened, not its target, so its own attributes show here and it is
    // refused.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return std::make_error_code(std::errc::invalid_argument);
    return {};
}

std::error_code FileLock::lock() {
    OVERLAPPED at = lock_range();
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return {};
    const DWORD err = GetLastError();
    // Reported under the same errc as on POSIX, so that callers can tell a held lock from a real
    // failure.
    if (err == ERROR_LOCK_VIOLATION)
        return std::make_error_code(std::errc::resource_unavailable_try_again);
    return last_error(err);
}

NewFile::~NewFile() {
    if (handle_) CloseHandle(handle_);
}

std::error_code NewFile::open(const std::filesystem::path& path) {
    HANDLE h = open_shared(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    handle_ = h;
    return {};
}

std::error_code NewFile::write(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // WriteFile takes a 32-bit count, so at most 1 GiB goes out per call: 3 GiB take at least
        // three. Empty input writes nothing and succeeds.
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), n = 0;
        if (!WriteFile(handle_, bytes.data() + done, chunk, &n, nullptr)) return last_error();
        done += n;
    }
    return {};
}

std::error_code NewFile::finish() {
    // The flush error is saved before CloseHandle can overwrite it, and the first failure is the
    // one returned.
    DWORD err = FlushFileBuffers(handle_) ? 0 : GetLastError();
    if (!CloseHandle(handle_) && !err) err = GetLastError();
    // Keeps the destructor from closing the handle again; nothing can be written after this.
    handle_ = nullptr;
    return err ? last_error(err) : std::error_code();
}

// Deletion is not shared here, so the file cannot be renamed or removed by others until the
// reading ends, though they may write to it.
std::error_code read_in_pieces(const std::filesystem::path& path,
                               const std::function<std::error_code(std::string_view)>& sink) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    const Handle file{h};
    if (GetFileType(h) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
    std::vector<char> buf(PIECE);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buf.data(), DWORD(buf.size()), &n, nullptr)) return last_error();
        // A successful read of no bytes is the end of the file; an empty file ends here without a
        // call to the sink.
        if (n == 0) return {};
        // The view points into the buffer that the next read overwrites, so the sink must copy
        // what it wants to keep.
        if (std::error_code ec = sink({buf.data(), n})) return ec;
    }
}

#else

namespace {

std::error_code errno_code(int err = errno) { return {err, std::generic_category()}; }

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// A flock lock belongs to the open file, so closing its last descriptor releases it.
FileLock::~FileLock() { close_fd(fd_); }

// Read and write access both: NFS carries an exclusive lock only on a file
// open for writing.
std::error_code FileLock::create(const std::filesystem::path& path, bool) {
    // O_EXCL makes an existing name fail with EEXIST, even if it is a symbolic link. The umask may
    // narrow the 0644.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd_ < 0 ? errno_code() : std::error_code();
}

std::error_code FileLock::open(const std::filesystem::path& path) {
    // Non-blocking, so that opening a pipe does not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A symbolic link as the last part of the path ends here, refused by O_NOFOLLOW.
    if (fd_ < 0) return errno_code();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno_code();
    return S_ISREG(st.st_mode) ? std::error_code() : std::make_error_code(std::errc::invalid_argument);
}

std::error_code FileLock::lock() {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::make_error_code(std::errc::resource_unavailable_try_again);
        // A signal that interrupts the call is no failure; the loop asks again.
        if (errno != EINTR) return errno_code();
    }
    return {};
}

NewFile::~NewFile() { close_fd(fd_); }

std::error_code NewFile::open(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ < 0 ? errno_code() : std::error_code();
}

std::error_code NewFile::write(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) return errno_code();
        // A write may take only part: if 4 of 10 bytes went out, the next turn sends the other 6.
        // After EINTR nothing is added and the same bytes are tried again.
        if (n > 0) done += size_t(n);
    }
    return {};
}

std::error_code NewFile::finish() {
    int err = ::fsync(fd_) != 0 ? errno : 0;
    if (::close(fd_) != 0 && !err) err = errno;
    // Reset even when close failed: the number may already belong to another file, which a second
    // close would hit.
    fd_ = -1;
    return err ? errno_code(err) : std::error_code();
}

std::error_code read_in_pieces(const std::filesystem::path& path,
                               const std::function<std::error_code(std::string_view)>& sink) {
    // Non-blocking, so that opening a pipe does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno_code();
    const Descriptor file{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno_code();
    // A folder can be opened for reading on POSIX, so it is refused here and not by open.
    if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    std::vector<char> buf(PIECE);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno_code();
        if (n == 0) return {};
        if (std::error_code ec = sink({buf.data(), size_t(n)})) return ec;
    }
}

#endif

std::error_code read_regular_file(const std::filesystem::path& path, std::string& out) {
    // Cleared first, so old content never mixes in. After a failure `out` holds the pieces read
    // before it.
    out.clear();
    return read_in_pieces(path, [&out](std::string_view piece) {
        out += piece;
        return std::error_code();
    });
}

}  // namespace orvane::platform
