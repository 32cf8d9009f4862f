#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "settings/config.h"

namespace orvane {

// The live settings record and the one way to write it to its file. Loading
// follows load_config (an unreadable file is kept as a backup and counts as
// none), after removing what saves killed midway left beside the file.
// Every writer changes the record in memory and then saves. A save writes
// only what this store changed since it last read or wrote the file, into
// the record as the file holds it now, so that a second window's changes
// survive the first one's saves; an unreadable or missing file gets the
// whole record. A failed save leaves the change in memory for the next save.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path path);
    // A store over `path` that holds `record` without reading the file.
    SettingsStore(std::filesystem::path path, std::optional<Config> record);

    const std::filesystem::path& path() const { return path_; }
    const std::optional<Config>& record() const { return cfg_; }
    // A record with at least one key; an empty one counts as no settings.
    bool has_settings() const { return cfg_ && !cfg_->empty(); }
    // A record that says which watermark to use: one that holds only, say,
    // the window's place was never set up.
    bool is_set_up() const;
    // Why loading found a file it could not use (and kept it as a backup).
    const std::optional<ConfigProblem>& unreadable() const { return problem_; }
    // The live record, created empty when there is none yet.
    Config& live();

    // Applies `change` to the live record, then saves it. Throws
    // std::system_error when the file cannot be written.
    void update(const std::function<void(Config&)>& change);
    // Saves the live record as it stands; throws like update().
    void save();
    // Saves `record` and, once it is written, makes it the live record.
    void replace(Config record);

private:
    void write(const Config& next);

    std::filesystem::path path_;
    std::optional<Config> cfg_;
    std::optional<Config> written_;  // the record as this store last read or wrote it
    std::optional<ConfigProblem> problem_;
};

}  // namespace orvane
