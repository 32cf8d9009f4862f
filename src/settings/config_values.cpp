#include "settings/config_values.h"

#include <stdexcept>

namespace orvane {

std::optional<double> number_at(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    if (it == cfg.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

double number_or(const Config& cfg, const std::string& key, double fallback) {
    return number_at(cfg, key).value_or(fallback);
}

double required_number(const Config& cfg, const std::string& key) {
    const Config& value = required_value(cfg, key);
    if (!value.is_number()) throw std::runtime_error("setting \"" + key + "\" is not a number: " + value.dump());
    return value.get<double>();
}

const Config& required_value(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    if (it == cfg.end()) throw std::runtime_error("missing setting \"" + key + "\"");
    return *it;
}

bool is_true(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    return it != cfg.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace orvane
