#include "platform/base/temp_file.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/base/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

constexpr std::string_view PREFIX = ".orvane-";
constexpr std::string_view SUFFIX = ".tmp";

#ifdef _WIN32

uint64_t own_process_id() { return GetCurrentProcessId(); }

void set_hidden(const fs::path& path, bool hidden) {
    SetFileAttributesW(path.c_str(), hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
}

#else

uint64_t own_process_id() { return uint64_t(::getpid()); }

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

bool only(std::string_view text, std::string_view chars) { return text.find_first_not_of(chars) == text.npos; }

bool is_temp_name(std::string_view name) {
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) return false;
    name.remove_prefix(PREFIX.size());
    name.remove_suffix(SUFFIX.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == name.npos) return false;
    const std::string_view id = name.substr(0, dash), random = name.substr(dash + 1);
    return only(id, "0123456789") && random.size() == 12 && only(random, "0123456789abcdef");
}

// The files of this process's TempFiles that are not published yet, for
// their removal when the process ends without waiting for its writers.
class LiveFiles {
public:
    // False once the files were removed: no file is to be made any more.
    bool begin_create(const fs::path& path) {
        const std::lock_guard lock(mutex_);
        if (removed_) return false;
        paths_.insert(path);
        ++creating_;
        return true;
    }

    void end_create(const fs::path& path, bool created) {
        const std::lock_guard lock(mutex_);
        if (!created) paths_.erase(path);
        --creating_;
        created_.notify_all();
    }

    void forget(const fs::path& path) {
        const std::lock_guard lock(mutex_);
        paths_.erase(path);
    }

    // A file being created is waited for a moment, so that it is not made
    // after its name was removed; a file being renamed meanwhile is either
    // published already or still under its temporary name, which is removed.
    void remove_all() {
        std::unique_lock lock(mutex_);
        removed_ = true;
        created_.wait_for(lock, std::chrono::seconds(2), [this] { return creating_ == 0; });
        const std::vector<fs::path> paths(paths_.begin(), paths_.end());
        lock.unlock();
        for (const fs::path& path : paths) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable created_;
    std::set<fs::path> paths_;
    int creating_ = 0;
    bool removed_ = false;
};

// Never destroyed: a writer thread may outlive main().
LiveFiles& live_files() {
    static LiveFiles* files = new LiveFiles;
    return *files;
}

}  // namespace

TempFile::~TempFile() {
    file_.reset();  // closed before it is removed
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        live_files().forget(path_);
    }
    lock_.reset();  // released once the file is gone
}

std::error_code TempFile::create(const fs::path& dir) {
    for (int attempt = 1;; ++attempt) {
        const fs::path candidate = dir / temp_name();
        if (!live_files().begin_create(candidate)) return std::make_error_code(std::errc::operation_canceled);
        const std::error_code ec = open_locked(candidate);
        live_files().end_create(candidate, !ec);
        if (!ec) {
            path_ = candidate;
            return ec;
        }
        const bool name_taken = ec == std::errc::file_exists || ec == std::errc::resource_unavailable_try_again;
        if (!name_taken || attempt == 8) return ec;
    }
}

// The file is opened for writing only once its lock is held: a removal of
// stale files elsewhere may have found it unlocked before, and then it has
// been removed (or is being removed), and errc::resource_unavailable_try_again
// asks for another name. Where the file system has no locks, the file is
// written unlocked (and never judged stale).
std::error_code TempFile::open_locked(const fs::path& path) {
    lock_.emplace();
    std::error_code ec = lock_->create(path, /*hidden=*/true);
    if (ec) {
        lock_.reset();
        return ec;
    }
    const std::error_code locking = lock_->lock();
    const bool taken_first = locking == std::errc::resource_unavailable_try_again;
    if (!taken_first) {
        file_.emplace();
        ec = file_->open(path);
    }
    if (!taken_first && !ec) return ec;
    file_.reset();
    std::error_code ignored;
    fs::remove(path, ignored);
    lock_.reset();
    return taken_first || !locking ? std::make_error_code(std::errc::resource_unavailable_try_again) : ec;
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
    live_files().forget(path_);
    path_.clear();
    lock_.reset();
    return {};
}

std::error_code copy_content(const fs::path& src, TempFile& into) {
    return read_in_pieces(src, [&into](std::string_view piece) { return into.write(piece); });
}

void remove_stale_temporaries(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (!is_temp_name(utf8_of(it->path().filename())) ||
            it->symlink_status(ignored).type() != fs::file_type::regular)
            continue;
        FileLock lock;
        if (!lock.open(it->path()) && !lock.lock()) fs::remove(it->path(), ignored);  // removed while held
    }
}

void remove_unpublished_temporaries() { live_files().remove_all(); }

}  // namespace orvane::platform
