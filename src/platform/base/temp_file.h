#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/base/file_io.h"

namespace orvane::platform {

// A file written under a temporary name in its final folder and renamed to
// its final name only once it is complete and on the disk, so that an
// interrupted write never leaves a partial file under a final name. The
// name, ".orvane-<process id>-<random>.tmp", is short whatever the final
// name is (a final name near the system's limit still works); the process
// id in it tells a person which run wrote it. The object holds the file's
// lock from create() until the file is published or removed: a temporary
// file nobody holds the lock of was left by a writer that no longer runs,
// whatever process id its name carries (the same number can name another
// process in another PID namespace or on another computer sharing the
// folder). On Windows, where a leading dot hides nothing, the file is
// marked hidden until it is published. The file is removed when the object
// goes away unpublished.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Creates the file in `dir`; after remove_unpublished_temporaries()
    // fails with errc::operation_canceled.
    std::error_code create(const std::filesystem::path& dir);
    const std::filesystem::path& path() const { return path_; }
    std::error_code write(std::string_view bytes);
    // Flushes the content to the disk and closes the file; its lock is kept.
    std::error_code finish();

    enum class Replace { never, existing };
    // Renames the finished file to `target`. With Replace::never an existing
    // target, even one that appears meanwhile, is left alone and the call
    // fails with errc::file_exists.
    std::error_code publish(const std::filesystem::path& target, Replace replace);

private:
    std::error_code open_locked(const std::filesystem::path& path);

    std::optional<FileLock> lock_;
    std::optional<NewFile> file_;
    std::filesystem::path path_;
};

// Copies the content of the regular file `src` into `into`.
std::error_code copy_content(const std::filesystem::path& src, TempFile& into);

// Removes the temporary files in `dir` (not below it) whose lock nobody
// holds: those left by writers of this program that no longer run. A file
// that cannot be opened or locked at all (another user's, or on a file
// system without locks) is left alone. Failures are ignored.
void remove_stale_temporaries(const std::filesystem::path& dir);

// Removes the files of this process's TempFiles that are not published yet,
// and fails every later TempFile::create, for a process that is about to end
// without waiting for its writers. A file published before this call stays.
void remove_unpublished_temporaries();

}  // namespace orvane::platform
