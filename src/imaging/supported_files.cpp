/*
 * Judges a path by its extension, without reading the file's contents.
 */
#include "imaging/supported_files.h"

#include <cctype>

#include "platform/base/paths.h"

namespace orvane {

bool is_supported_image(const std::filesystem::path& path) {
    std::string ext = platform::utf8_of(path.extension());
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::error_code ec;
    // A missing path with a listed ending passes: is_directory reports failure through ec and
    // returns false.
    return SUPPORTED_EXTS.contains(ext) && !std::filesystem::is_directory(path, ec);
}

}  // namespace orvane
