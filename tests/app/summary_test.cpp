/*
 * Checks the one-line digest of a settings record against a table of records, and the help text as
 * a whole. The digest joins the watermark, the last part of the output folder and the steps
 * switched on; values that are missing or of an odd type must still give a readable line.
 */
#include <gtest/gtest.h>

#include "app/summary.h"

using orvane::Config;

TEST(Summary, DigestsTheSettings) {
    // Steps missing from a record count as switched on. Present ones go by truth: false, 0, an
    // empty string and null are off, "yes" and 2 are on; with all four off the line reads 自動処理.
    const std::string all_flags = "トリミング・プレビュー・クリップボード・URL起動";
    // Watermark text shows its first line, up to 12 characters: 13 letters lose the last to an
    // ellipsis, while 12 kana stay whole, so characters are counted and not bytes. An empty first
    // line leaves the quotes out.
    const struct {
        std::optional<Config> cfg;
        std::string expected;
    } cases[] = {
        {std::nullopt, "WM: 画像  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "image"}, {"watermark_path", "C:\\logos\\sign.png"}, {"output_dir", "D:/out/{YYYYMM}"}},
         "WM: 画像(sign.png)  |  出力: {YYYYMM}  |  " + all_flags},
        {Config{{"wm_type", "image"}, {"watermark_path", ""}, {"crop_on_drop", false}, {"preview_on_drop", 0},
                {"copy_to_clipboard", ""}, {"open_url_on_done", nullptr}},
         "WM: 画像  |  出力: (未設定)  |  自動処理"},
        {Config{{"wm_type", "text"}, {"wm_text", "abcdefghijklm"}, {"crop_on_drop", "yes"}, {"preview_on_drop", 2},
                {"copy_to_clipboard", false}, {"open_url_on_done", false}},
         "WM: テキスト(\"abcdefghijkl…\")  |  出力: (未設定)  |  トリミング・プレビュー"},
        {Config{{"wm_type", "text"}, {"wm_text", "あいうえおかきくけこさし\n2行目"}},
         "WM: テキスト(\"あいうえおかきくけこさし\")  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "text"}, {"wm_text", "\r\nsecond"}}, "WM: テキスト  |  出力: (未設定)  |  " + all_flags},
        // Unnamed kinds read as the image the job draws.
        {Config{{"wm_type", nullptr}}, "WM: 画像  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", {"image"}}, {"watermark_path", "a/sign.png"}}, "WM: 画像(sign.png)  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "text"}, {"wm_text", "ab\u2028cd"}}, "WM: テキスト(\"ab\")  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "text"}, {"wm_text", nullptr}}, "WM: テキスト  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "none"}}, "WM: なし  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "video"}}, "WM: 画像  |  出力: (未設定)  |  " + all_flags},
    };
    for (const auto& c : cases) EXPECT_EQ(orvane::summary_line(c.cfg), c.expected);
}

TEST(Summary, HelpIsTheWholeText) {
    // Any change of wording or version number has to be made here too.
    EXPECT_EQ(orvane::help_text(),
              "■ 基本の流れ\n"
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
              "バージョン 2.6.1");
}
