/*
 * Looks up single keys in the settings record with differing strictness. The optional and fallback
 * readers treat a wrong type like a missing key, the required ones throw std::runtime_error naming
 * the key, and truthy gives an answer for whatever type is stored.
 */
#include "settings/config_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "settings/text.h"

namespace orvane {

std::optional<double> number_at(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    if (it == cfg.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

double number_or(const Config& cfg, const std::string& key, double fallback) {
    return number_at(cfg, key).value_or(fallback);
}

std::optional<double> number_or_text_at(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    if (it == cfg.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return std::nullopt;
    std::string text = trim(it->get<std::string>());
    // std::from_chars accepts no leading plus, so one is dropped: "+1.5" reads as 1.5, while "++1"
    // still fails.
    if (text.starts_with('+')) text.erase(0, 1);
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one finite number: "12px" stops at the p, and "inf" parses but is
    // refused.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double required_number(const Config& cfg, const std::string& key) {
    const Config& value = required_value(cfg, key);
    if (!value.is_number()) throw std::runtime_error("設定 \"" + key + "\" が数値ではありません: " + value.dump());
    return value.get<double>();
}

// std::clamp needs range.lo <= range.hi.
double within(double value, defaults::Range range) { return std::clamp(value, range.lo, range.hi); }

// The reference points into `cfg`, so it must not outlive the record or a change to it. A stored
// null counts as present here.
const Config& required_value(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    if (it == cfg.end()) throw std::runtime_error("設定 \"" + key + "\" がありません");
    return *it;
}

std::string string_or(const Config& cfg, const std::string& key, const std::string& fallback) {
    auto it = cfg.find(key);
    if (it == cfg.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

// The fallback serves an absent key only; a stored null gives false, and the text "0" is true
// because it is not empty.
bool truthy(const Config& cfg, const std::string& key, bool fallback) {
    auto it = cfg.find(key);
    if (it == cfg.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    if (it->is_structured()) return !it->empty();
    return false;
}

std::string required_string(const Config& cfg, const std::string& key) {
    const Config& value = required_value(cfg, key);
    if (!value.is_string()) throw std::runtime_error("設定 \"" + key + "\" が文字列ではありません: " + value.dump());
    return value.get<std::string>();
}

// Stored 1 or "true" gives false, unlike truthy.
bool is_true(const Config& cfg, const std::string& key) {
    auto it = cfg.find(key);
    return it != cfg.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace orvane
