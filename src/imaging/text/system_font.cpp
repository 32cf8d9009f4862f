#include "imaging/text/system_font.h"

#include <fontconfig/fontconfig.h>

namespace orvane {
namespace {

const FcChar8* fc_text(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

bool covers_japanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, fc_text("ja")) != FcLangDifferentLang;
}

std::optional<FontFile> query_japanese_font() {
    FcPattern* pattern = FcNameParse(fc_text("Noto Sans CJK JP:lang=ja"));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && covers_japanese(match)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = FontFile{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

const std::optional<FontFile>& system_japanese_font() {
    static const std::optional<FontFile> font = query_japanese_font();
    return font;
}

}  // namespace orvane
