#include "settings/store.h"

#include "platform/base/temp_file.h"
#include "settings/keys.h"

namespace orvane {

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {
    // What a save interrupted by a kill left beside the file.
    platform::remove_stale_temporaries(path_.has_parent_path() ? path_.parent_path() : ".");
    std::error_code ec;
    const bool is_file = std::filesystem::is_regular_file(path_, ec);  // only a file is kept as a backup
    ConfigProblem problem;
    cfg_ = load_config(path_, &problem);
    written_ = cfg_;
    if (is_file && !cfg_) problem_ = problem;
}

bool SettingsStore::is_set_up() const { return cfg_ && cfg_->contains(key::WM_TYPE); }

SettingsStore::SettingsStore(std::filesystem::path path, std::optional<Config> record)
    : path_(std::move(path)), cfg_(std::move(record)) {}

Config& SettingsStore::live() {
    if (!cfg_) cfg_ = Config::object();
    return *cfg_;
}

void SettingsStore::update(const std::function<void(Config&)>& change) {
    change(live());
    save();
}

namespace {

// Puts into `into` what `next` changed against `before`: new and changed
// keys, and the removal of keys that went.
void apply_changes(Config& into, const std::optional<Config>& before, const Config& next) {
    for (auto it = next.begin(); it != next.end(); ++it) {
        const bool changed = !before || !before->contains(it.key()) || (*before)[it.key()] != it.value();
        if (changed) into[it.key()] = it.value();
    }
    if (before)
        for (auto it = before->begin(); it != before->end(); ++it)
            if (!next.contains(it.key())) into.erase(it.key());
}

}  // namespace

void SettingsStore::write(const Config& next) {
    std::error_code ec;
    std::optional<Config> on_disk;
    // An unreadable file is kept as a backup by the reading and replaced whole.
    if (std::filesystem::exists(path_, ec)) on_disk = load_config(path_);
    if (on_disk) {
        apply_changes(*on_disk, written_, next);
        save_config(*on_disk, path_);
    } else {
        save_config(next, path_);
    }
    written_ = next;
}

void SettingsStore::save() { write(live()); }

void SettingsStore::replace(Config record) {
    write(record);
    cfg_ = std::move(record);
}

}  // namespace orvane
