#pragma once

#include <filesystem>
#include <string>

#include <QString>

#include "platform/base/paths.h"

namespace orvane {

// Our strings hold UTF-8; these are the one crossing into Qt's strings and
// back, for text and for file paths.
inline QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString qs_path(const std::filesystem::path& path) { return qs(platform::utf8_of(path)); }
inline std::filesystem::path path_of(const QString& text) { return platform::path_from_utf8(text.toStdString()); }

}  // namespace orvane
