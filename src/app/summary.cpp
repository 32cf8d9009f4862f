#include "app/summary.h"

#include <array>
#include <string_view>

#include "settings/constants.h"
#include "settings/config_values.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"
#include "settings/watermark_view.h"

namespace orvane {
namespace {

// The last path component, either separator counting; trailing separators ignored.
std::string last_component(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text up to the first CR, LF, U+2028 or U+2029.
std::string first_line(const std::string& text) {
    size_t end = text.find_first_of("\r\n");
    for (std::string_view sep : {"\u2028", "\u2029"}) end = std::min(end, text.find(sep));
    return text.substr(0, end);
}

// The first `n` code points of UTF-8 text, and whether anything was cut.
std::pair<std::string, bool> head_chars(const std::string& text, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
        if (count++ == n) return {text.substr(0, i), true};
    }
    return {text, false};
}

std::string watermark_part(const Config& cfg) {
    // What the job will draw: a kind the record does not name (null, a
    // list, a misspelling) is an image there, so it is here too.
    const WatermarkKind kind = watermark_kind(cfg);
    if (kind == WatermarkKind::Image) {
        const std::string path = string_or(cfg, key::WATERMARK_PATH, "");
        return path.empty() ? "画像" : "画像(" + last_component(path) + ")";
    }
    if (kind != WatermarkKind::Text) return "なし";
    const std::string line = first_line(string_or(cfg, key::WM_TEXT, ""));
    if (line.empty()) return "テキスト";
    auto [head, cut] = head_chars(line, 12);
    return "テキスト(\"" + head + (cut ? "…" : "") + "\")";
}

std::string flags_part(const Config& cfg) {
    const DropSwitches s = read_drop_switches(cfg);
    const std::array<std::pair<bool, const char*>, 4> flags = {{
        {s.crop_on_drop, "トリミング"},
        {s.preview_on_drop, "プレビュー"},
        {s.copy_to_clipboard, "クリップボード"},
        {s.open_url_on_done, "URL起動"},
    }};
    std::string out;
    for (const auto& [on, word] : flags) {
        if (!on) continue;
        if (!out.empty()) out += "・";
        out += word;
    }
    return out.empty() ? "自動処理" : out;
}

}  // namespace

std::string summary_line(const std::optional<Config>& cfg) {
    const Config record = cfg.value_or(Config::object());
    const std::string out_dir = read_output_dir(record);
    const std::string out_label = out_dir.empty() ? "(未設定)" : last_component(out_dir);
    return "WM: " + watermark_part(record) + "  |  出力: " + out_label + "  |  " + flags_part(record);
}

std::string help_text() {
    return "■ 基本の流れ\n"
           "  画像をウィンドウにドロップ → トリミング → 位置調整 → 自動保存・投稿画面\n"
           "\n"
           "■ プレビュー画面\n"
           "  ドラッグ: 移動 / ホイール: サイズ / Ctrl+ホイール: 不透明度\n"
           "  Shift+ホイール: 微調整 / 矢印キー: 1px移動 / Shift+矢印: 10px移動\n"
           "  右クリック または Enter: OK / Esc: キャンセル\n"
           "\n"
           "■ トリミング画面\n"
           "  ドラッグで範囲指定。アスペクト比はプリセットから選択可能。\n"
           "  右クリック または Enter: OK / Esc: キャンセル\n"
           "\n"
           "バージョン " + std::string(VERSION);
}

}  // namespace orvane
