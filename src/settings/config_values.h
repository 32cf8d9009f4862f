#pragma once

#include <optional>
#include <string>

#include "settings/config.h"

namespace orvane {

// The number at `key` when it is a JSON integer or real; none otherwise
// (absent, null, text, boolean).
std::optional<double> number_at(const Config& cfg, const std::string& key);
double number_or(const Config& cfg, const std::string& key, double fallback);

// The number at `key`; throws std::runtime_error naming the key when it is
// absent or not a number.
double required_number(const Config& cfg, const std::string& key);

// Throws std::runtime_error naming the key when `key` is absent.
const Config& required_value(const Config& cfg, const std::string& key);

// Only a JSON true counts as true.
bool is_true(const Config& cfg, const std::string& key);

}  // namespace orvane
