#pragma once

#include <optional>
#include <string>

#include "settings/config.h"
#include "settings/keys.h"

namespace orvane {

// The number at `key` when it is a JSON integer or real; none otherwise
// (absent, null, text, boolean).
std::optional<double> number_at(const Config& cfg, const std::string& key);
double number_or(const Config& cfg, const std::string& key, double fallback);
// The same, also taking text that spells a finite number ("25", " +2.5 ").
std::optional<double> number_or_text_at(const Config& cfg, const std::string& key);

// The number at `key`; throws std::runtime_error naming the key when it is
// absent or not a number.
double required_number(const Config& cfg, const std::string& key);

// `value` held to `range`.
double within(double value, defaults::Range range);

// Throws std::runtime_error naming the key when `key` is absent.
const Config& required_value(const Config& cfg, const std::string& key);

// The string at `key`; `fallback` when the key is absent, null or not text.
std::string string_or(const Config& cfg, const std::string& key, const std::string& fallback);

// The string at `key`; throws std::runtime_error naming the key when it is
// absent or not text.
std::string required_string(const Config& cfg, const std::string& key);

// Whether `key` is on in the everyday sense: true, a non-zero number or a
// non-empty text; false, 0, "" and null are off; an absent key gives `fallback`.
bool truthy(const Config& cfg, const std::string& key, bool fallback);

// Only a JSON true counts as true.
bool is_true(const Config& cfg, const std::string& key);

}  // namespace orvane
