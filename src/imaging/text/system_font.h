#pragma once

#include <optional>
#include <string>

namespace orvane {

// A font file and the face to use inside it (font collections hold several).
struct FontFile {
    std::string path;  // UTF-8
    long index = 0;
};

// The platform's Japanese-capable default font, looked up once per process;
// none without such a font. On Linux it is the one fontconfig names for
// "Noto Sans CJK JP", asked for by family so that the choice does not wander
// between equally good fonts. On Windows it is Meiryo, Yu Gothic or MS Gothic
// in the system's own Fonts folder, which is not C:/Windows/Fonts when
// Windows lives on another drive.
const std::optional<FontFile>& system_japanese_font();

}  // namespace orvane
