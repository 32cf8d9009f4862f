#pragma once

#include <optional>
#include <string>

namespace orvane {

// A font file and the face to use inside it (font collections hold several).
struct FontFile {
    std::string path;  // UTF-8
    long index = 0;
};

// The platform's Japanese-capable default font as fontconfig names it, asked
// for by family ("Noto Sans CJK JP") so the choice does not wander between
// equally good fonts. Looked up once per process; none without such a font.
const std::optional<FontFile>& system_japanese_font();

}  // namespace orvane
