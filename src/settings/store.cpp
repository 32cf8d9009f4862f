#include "settings/store.h"

#include "platform/base/temp_file.h"
#include "settings/keys.h"

namespace orvane {

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {
    // What a save interrupted by a kill left beside the file.
    platform::remove_stale_temporaries(path_.has_parent_path() ? path_.parent_path() : ".");
    std::error_code ec;
    const bool is_file = std::filesystem::is_regular_file(path_, ec);  // only a file is kept as a backup
    cfg_ = load_config(path_);
    unreadable_ = is_file && !cfg_;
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

void SettingsStore::save() { save_config(live(), path_); }

void SettingsStore::replace(Config record) {
    save_config(record, path_);
    cfg_ = std::move(record);
}

}  // namespace orvane
