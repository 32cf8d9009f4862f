#include <gtest/gtest.h>

#include "app/summary.h"

using orvane::Config;

TEST(Summary, DigestsTheSettings) {
    const std::string all_flags = "トリミング・プレビュー・クリップボード・URL起動";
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
        {Config{{"wm_type", nullptr}}, "WM: なし  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "text"}, {"wm_text", "ab\u2028cd"}}, "WM: テキスト(\"ab\")  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "text"}, {"wm_text", nullptr}}, "WM: テキスト  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "none"}}, "WM: なし  |  出力: (未設定)  |  " + all_flags},
        {Config{{"wm_type", "video"}}, "WM: なし  |  出力: (未設定)  |  " + all_flags},
    };
    for (const auto& c : cases) EXPECT_EQ(orvane::summary_line(c.cfg), c.expected);
}

TEST(Summary, HelpHasThirteenLinesEndingWithTheVersion) {
    const std::string help = orvane::help_text();
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 12);
    EXPECT_TRUE(help.ends_with("\nバージョン 2.6.1"));
    EXPECT_TRUE(help.starts_with("■ 基本の流れ\n  画像をウィンドウにドロップ → トリミング"));
}
