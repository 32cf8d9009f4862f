#include "imaging/text/font_lookup.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "imaging/text/embedded_font.h"
#include "platform/base/mapped_file.h"
#include "imaging/text/system_font.h"
#include "platform/base/paths.h"

namespace orvane {
namespace {

const char* const WINDOWS_FONTS[] = {
    "C:/Windows/Fonts/meiryo.ttc",   "C:/Windows/Fonts/YuGothM.ttc", "C:/Windows/Fonts/yugothm.ttc",
    "C:/Windows/Fonts/msgothic.ttc", "C:/Windows/Fonts/arial.ttf",
};

// A mapped font file handed to FreeType as a memory stream; FreeType closes
// the stream, and so unmaps the file, when the face is done or fails to open.
// Mapping the file ourselves also opens UTF-8 paths on Windows, where
// FreeType's own file access takes the ANSI code page.
struct MappedStream {
    explicit MappedStream(const std::filesystem::path& path) : file(path) {}
    platform::MappedFile file;
    FT_StreamRec rec{};
};

void close_stream(FT_Stream stream) { delete static_cast<MappedStream*>(stream->descriptor.pointer); }

FT_Face open_file_face(FT_Library library, const FontFile& font) {
    auto mapped = std::make_unique<MappedStream>(platform::path_from_utf8(font.path));
    if (mapped->file.empty()) return nullptr;
    FT_StreamRec& rec = mapped->rec;
    rec.base = const_cast<unsigned char*>(mapped->file.data());
    rec.size = static_cast<unsigned long>(mapped->file.size());
    rec.close = close_stream;
    rec.descriptor.pointer = mapped.release();

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &rec;
    FT_Face face = nullptr;
    return FT_Open_Face(library, &args, font.index, &face) == 0 ? face : nullptr;
}

FT_Face open_embedded_face(FT_Library library) {
    const auto bytes = embedded_font();
    FT_Face face = nullptr;
    return FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0 ? face : nullptr;
}

// Only outline fonts draw at any size; a face that cannot take the size is closed.
FT_Face sized(FT_Face face, int size) {
    if (face && FT_IS_SCALABLE(face) && FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0) return face;
    if (face) FT_Done_Face(face);
    return nullptr;
}

std::vector<FontFile> candidates(const std::string& font_path) {
    std::vector<FontFile> list;
    if (!font_path.empty()) list.push_back({font_path, 0});
    for (const char* path : WINDOWS_FONTS) list.push_back({path, 0});
    if (const auto& system = system_japanese_font()) list.push_back(*system);
    return list;
}

}  // namespace

Font load_font(const std::string& font_path, int size) {
    if (size < 1) throw std::invalid_argument("font size must be at least 1 pixel, got " + std::to_string(size));
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) throw std::runtime_error("FreeType could not be initialised");
    Font::Library library(raw);

    for (const FontFile& font : candidates(font_path))
        if (FT_Face face = sized(open_file_face(raw, font), size)) return Font(std::move(library), face);
    if (FT_Face face = sized(open_embedded_face(raw), size)) return Font(std::move(library), face);
    throw std::runtime_error("the built-in font cannot be drawn at " + std::to_string(size) + " px");
}

}  // namespace orvane
