/*
 * Each platform branch defines the same query, and the accessor at the end hands out its result.
 * The Windows query tests fixed file names in order of preference, while the other asks fontconfig
 * for a match and accepts it only if it covers Japanese.
 */
#include "imaging/text/system_font.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "platform/base/paths.h"
#else
#include <fontconfig/fontconfig.h>
#endif

namespace orvane {
namespace {

#ifdef _WIN32

std::optional<FontFile> query_japanese_font() {
    wchar_t windows_dir[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryW(windows_dir, MAX_PATH);
    // Zero means failure; MAX_PATH or more means the buffer was too small, so its content is not
    // used.
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    const std::filesystem::path fonts = std::filesystem::path(windows_dir) / L"Fonts";
    for (const wchar_t* name : {L"meiryo.ttc", L"YuGothM.ttc", L"msgothic.ttc"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(fonts / name, ec)) return FontFile{platform::utf8_of(fonts / name), 0};
    }
    return std::nullopt;
}

#else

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
    // FcFontMatch settles for the closest font when the family is absent, hence the language
    // check. The file string belongs to `match`, so it is copied before that is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && covers_japanese(match)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = FontFile{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

#endif

}  // namespace

const std::optional<FontFile>& system_japanese_font() {
    // A failed query is kept too, so a font installed later is not noticed until restart.
    static const std::optional<FontFile> font = query_japanese_font();
    return font;
}

}  // namespace orvane
