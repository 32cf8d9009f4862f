#include "settings/store.h"

#include "settings/keys.h"

namespace orvane {

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    cfg_ = load_config(path_);
    unreadable_ = exists && !cfg_;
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
