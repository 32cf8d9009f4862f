#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/base/temp_file.h"
#include "settings/config.h"
#include "settings/local_time.h"

namespace orvane {

// The file-name template for a moved original at `src`; an empty pattern
// keeps the original's name.
std::string expand_filename_placeholders(const std::string& pattern, const std::filesystem::path& src,
                                         const Clock& clock = system_clock);

// The file-system steps of a move, replaceable so that tests can act out a
// move across volumes and a failing delete.
struct FileMoveOps {
    // Must never replace an existing target (errc::file_exists) and report
    // another volume as errc::cross_device_link.
    std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)> rename;
    std::function<std::error_code(const std::filesystem::path&)> remove;
    // Writes the content of a file into a temporary file in the target folder.
    std::function<std::error_code(const std::filesystem::path&, platform::TempFile&)> copy;
};
const FileMoveOps& real_file_ops();

// Moves `src` into `dst_dir` under `target_name` (its own name when empty),
// adding _1, _2, ... before the extension instead of ever overwriting.
// Across volumes the content goes to a temporary file in `dst_dir`, is
// flushed to the disk and renamed into place before `src` is deleted, so an
// interrupted move never leaves a partial file under a final name. Returns
// the new path; throws std::system_error whose text says why in Japanese.
std::filesystem::path move_with_unique_name(const std::filesystem::path& src,
                                            const std::filesystem::path& dst_dir,
                                            const std::string& target_name,
                                            const FileMoveOps& ops = real_file_ops());

struct FilingError {
    std::string message;
    bool operator==(const FilingError&) const = default;
};

// Why an original the settings would file stays where it is.
struct NotFiled {
    std::string reason;
    bool operator==(const NotFiled&) const = default;
};

// What became of the original: nothing, its new path, why the move failed,
// or why it was left in place.
using MovedTo = std::variant<std::monostate, std::filesystem::path, FilingError, NotFiled>;

// Files the dropped original after its result was saved. The image the
// watermark is made of is never filed: every later job would fail for want
// of it. An original that is gone by then (another run filed it) is a
// failure, not silence. Never throws.
MovedTo file_original(const Config& cfg, const std::filesystem::path& src, const Clock& clock = system_clock,
                      const FileMoveOps& ops = real_file_ops());

}  // namespace orvane
