#include "platform/base/temp_file.h"

#include <charconv>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/base/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

constexpr std::string_view PREFIX = ".orvane-";
constexpr std::string_view SUFFIX = ".tmp";

#ifdef _WIN32

uint64_t own_process_id() { return GetCurrentProcessId(); }

bool process_runs(uint64_t id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it exists
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void set_hidden(const fs::path& path, bool hidden) {
    SetFileAttributesW(path.c_str(), hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
}

#else

uint64_t own_process_id() { return uint64_t(::getpid()); }

bool process_runs(uint64_t id) {
    if (id == 0 || id > uint64_t(INT32_MAX)) return false;
    return ::kill(pid_t(id), 0) == 0 || errno == EPERM;
}

void set_hidden(const fs::path&, bool) {}

#endif

std::string temp_name() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name(PREFIX);
    name += std::to_string(own_process_id());
    name += '-';
    const char* digits = "0123456789abcdef";
    for (uint64_t v = random(), i = 0; i < 12; ++i, v >>= 4) name += digits[v & 15];
    name += SUFFIX;
    return name;
}

// The writer's process id when `name` is one of our temporary names.
std::optional<uint64_t> writer_of(std::string_view name) {
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) return std::nullopt;
    name.remove_prefix(PREFIX.size());
    name.remove_suffix(SUFFIX.size());
    uint64_t id = 0;
    const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (err != std::errc() || end == name.data() || *end != '-') return std::nullopt;
    const std::string_view random(end + 1, name.data() + name.size() - end - 1);
    if (random.size() != 12 || random.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    return id;
}

}  // namespace

TempFile::~TempFile() {
    file_.reset();  // closed before it is removed
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
}

std::error_code TempFile::create(const fs::path& dir) {
    for (int attempt = 1;; ++attempt) {
        const fs::path candidate = dir / temp_name();
        file_.emplace();
        const std::error_code ec = file_->create(candidate, /*hidden=*/true);
        if (!ec) {
            path_ = candidate;
            return ec;
        }
        if (ec != std::errc::file_exists || attempt == 8) return ec;
    }
}

std::error_code TempFile::write(std::string_view bytes) { return file_->write(bytes); }

std::error_code TempFile::finish() { return file_->finish(); }

std::error_code TempFile::publish(const fs::path& target, Replace replace) {
    set_hidden(path_, false);
    std::error_code ec;
    if (replace == Replace::existing) {
        fs::rename(path_, target, ec);
    } else {
        ec = rename_no_replace(path_, target);
        // A volume that cannot refuse a replacing rename atomically (no hard
        // links either) gets a checked plain rename.
        if (ec == std::errc::cross_device_link) {
            if (fs::exists(fs::symlink_status(target, ec)))
                ec = std::make_error_code(std::errc::file_exists);
            else if (!ec)
                fs::rename(path_, target, ec);
        }
    }
    if (ec) {
        set_hidden(path_, true);
        return ec;
    }
    path_.clear();
    return {};
}

std::error_code copy_content(const fs::path& src, TempFile& into) {
    return read_in_pieces(src, [&into](std::string_view piece) { return into.write(piece); });
}

void remove_stale_temporaries(const fs::path& dir) {
    std::error_code ec;
    const uint64_t self = own_process_id();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<uint64_t> writer = writer_of(utf8_of(it->path().filename()));
        std::error_code ignored;
        if (writer && *writer != self && !process_runs(*writer) &&
            it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

}  // namespace orvane::platform
