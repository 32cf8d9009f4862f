#pragma once

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orvane {

// A scalable font face set to an em size in pixels. It owns its own FreeType
// library: FreeType objects may be used by one thread at a time per library,
// so fonts loaded on different threads never share anything.
class Font {
public:
    FT_Face face() const { return face_.get(); }

private:
    struct LibraryDone {
        void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    };
    struct FaceDone {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };
    using Library = std::unique_ptr<FT_LibraryRec_, LibraryDone>;
    using Face = std::unique_ptr<FT_FaceRec_, FaceDone>;

    Font(Library library, FT_Face face) : library_(std::move(library)), face_(face) {}
    friend Font load_font(const std::string& font_path, int size);

    Library library_;  // declared first so the face is released before it
    Face face_;
};

// The first font that loads at an em size of `size` pixels: the user's font
// (`font_path`, may be empty), the Windows fonts Meiryo, Yu Gothic, MS Gothic
// and Arial, the platform's Japanese font, and last the font built into the
// program. Files that are missing, folders or not fonts are skipped without a
// word; of a font collection the first face is taken. Throws
// std::invalid_argument for a size below 1.
Font load_font(const std::string& font_path, int size);

}  // namespace orvane
