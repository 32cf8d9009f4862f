#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "settings/local_time.h"

namespace orvane {

// The settings record: a flat JSON object whose keys keep their first
// insertion order, which is also the order in the file.
using Config = nlohmann::ordered_json;

// Why a settings file could not be used, in Japanese, and whether its
// backup copy failed.
struct ConfigProblem {
    std::string reason;
    std::filesystem::path backup;
    std::error_code backup_error;
};

// Reads `path`. A missing file gives none; an unreadable or invalid one
// (not a regular file, a read error, over 1 MB, bad bytes, a byte-order
// mark, broken JSON, not an object, nesting deeper than 64 levels or more
// than 10 000 keys) gives none, says why in `problem` and leaves an exact
// copy of it at `path` + ".bak" where it can be copied.
std::optional<Config> load_config(const std::filesystem::path& path, ConfigProblem* problem = nullptr);

// "設定ファイルを読めませんでした（reason）。元のファイルは config.json.bak に保存しました。",
// with the backup's own name.
std::string unreadable_settings_text(const ConfigProblem& problem);

// Writes the whole record to `path` through a temporary file in the same
// folder, so a failed write leaves the previous file intact; the file keeps
// its access mode. A file without write permission is left as it is and
// refused. Throws std::system_error whose text says why in Japanese.
void save_config(const Config& cfg, const std::filesystem::path& path);

// The exact bytes save_config writes.
std::string serialize_config(const Config& cfg);

// Replaces {YYYY} {MM} {DD} {YYYYMM} {YYYYMMDD} with the local date read once.
std::string expand_path_placeholders(const std::string& path_str, const Clock& clock = system_clock);

}  // namespace orvane
