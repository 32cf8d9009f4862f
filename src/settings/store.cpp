#include "settings/store.h"

namespace orvane {

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)), cfg_(load_config(path_)) {}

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
