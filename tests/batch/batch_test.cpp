/*
 * Runs the command-line program as a child process on pictures and settings in a temporary folder,
 * then checks its exit status, its printed lines and the files it leaves. run_batch starts the
 * program through the shell and gathers both output streams; the settings come from a file named
 * with --config. The statuses told apart are 0 for success, 1 when a picture failed, 2 for
 * unusable arguments or settings and 3 when a picture was saved but its original could not be
 * moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "settings/config.h"
#include "support/fixtures.h"
#include "support/image_fixtures.h"
#include "support/libjpeg_fixtures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct BatchRun {
    int status;
    std::string out;
};

BatchRun run_batch(const std::string& args) {
    // An empty QT_QPA_PLATFORM and DISPLAY take the screen away from the child. The string is read
    // by the shell, so a path with a space or line break has to be quoted in args.
    const std::string cmd = "QT_QPA_PLATFORM= DISPLAY= " ORVANE_BATCH_PATH " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    // Reached after fread has met the end of the output; pclose then waits for the child and gives
    // a wait status, from which WEXITSTATUS takes the exit code.
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

}  // namespace

TEST(Batch, ProcessesEachImageAndReportsOneLineEach) {
    TempDir dir;
    write_test_png(dir / "a.png");
    write_bytes(dir / "broken.png", "no image");
    write_bytes(dir / "notes.txt", "x");
    orvane::save_config({{"wm_type", "none"},
                         {"output_dir", (dir / "out").string()},
                         {"move_original_enabled", true},
                         {"original_dir", (dir / "done").string()}},
                        dir / "cfg.json");
    const std::string d = dir.path().string() + "/";
    const BatchRun run = run_batch("--config " + d + "cfg.json " + d + "a.png " + d + "notes.txt " + d + "broken.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.starts_with("完了: a_wm.png (")) << run.out;
    EXPECT_NE(run.out.find("s) / X: そのまま / 原本→a.png\nスキップ: notes.txt\nエラー: broken.png: "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "a_wm.png"));
    EXPECT_TRUE(fs::exists(dir / "done" / "a.png"));
    // A picture that failed stays in place, though moving originals is switched on.
    EXPECT_TRUE(fs::exists(dir / "broken.png"));

    write_test_png(dir / "b.png");
    // The same settings with one good picture give 0.
    EXPECT_EQ(run_batch("--config " + d + "cfg.json " + d + "b.png").status, 0);
}

// Saved but not filed is neither success nor failure: its own exit status.
// A line break in a file name does not start a second line.
TEST(Batch, SavedButNotFiledExitsWithThreeOneLinePerImage) {
    TempDir dir;
    write_test_png(dir / "two\nlines.png");
    write_bytes(dir / "blocker", "a file where the archive folder should be");
    orvane::save_config({{"wm_type", "none"},
                         {"output_dir", (dir / "out").string()},
                         {"move_original_enabled", true},
                         {"original_dir", (dir / "blocker" / "sub").string()}},
                        dir / "cfg.json");
    const std::string d = dir.path().string() + "/";
    // The single quotes keep the line break inside one shell argument; the report shows it as a
    // backslash and an n.
    const BatchRun run = run_batch("--config " + d + "cfg.json '" + d + "two\nlines.png'");
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_TRUE(run.out.starts_with("完了: two\\nlines_wm.png (")) << run.out;
    EXPECT_NE(run.out.find(" / 原本移動失敗: "), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "two\nlines_wm.png"));
}

// A JPEG whose data stops short of its EOI is an error, in Japanese, not a
// picture of libjpeg's guess; its original stays where it was.
TEST(Batch, ADamagedJpegIsAnError) {
    TempDir dir;
    const std::string whole = orvane::testing::progressive_jpeg(orvane::testing::photo_like(320, 240), {.baseline = true});
    // Two thirds of the file with the end marker FF D9 put back, so it ends as a JPEG should but
    // its data runs out early.
    write_bytes(dir / "cut.jpg", whole.substr(0, whole.size() * 2 / 3) + "\xFF\xD9");
    orvane::save_config({{"wm_type", "none"},
                         {"output_dir", (dir / "out").string()},
                         {"move_original_enabled", true},
                         {"original_dir", (dir / "done").string()}},
                        dir / "cfg.json");
    const std::string d = dir.path().string() + "/";
    const BatchRun run = run_batch("--config " + d + "cfg.json " + d + "cut.jpg");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("エラー: cut.jpg: 画像を読めません"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("JPEG のデータが壊れています (Corrupt JPEG data: premature end of data segment)"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "out" / "cut_wm.png"));
    EXPECT_TRUE(fs::exists(dir / "cut.jpg"));
}

TEST(Batch, UnusableArgumentsOrSettingsExitWithTwo) {
    TempDir dir;
    write_bytes(dir / "empty.json", "{}");
    write_bytes(dir / "broken.json", "{");
    fs::create_directory(dir / "folder.json");
    const std::string d = dir.path().string() + "/";
    // Each pair is a run of its own; broken.json comes twice to look for both halves of its
    // message. x.png is created nowhere here, and what gets reported is the settings.
    const std::pair<std::string, const char*> cases[] = {
        {"", "画像が指定されていません"},
        {"--config", "--config"},
        {"--config " + d + "missing.json x.png", "設定ファイルがありません"},
        {"--config " + d + "empty.json x.png", "設定ファイルが空です"},
        {"--config " + d + "broken.json x.png",
         "設定ファイルを読めませんでした（JSON の書き方に誤りがあります（1 行目"},
        {"--config " + d + "broken.json x.png", "元のファイルは broken.json.bak に保存しました。"},
        {"--config " + d + "folder.json x.png", "設定ファイルを読めませんでした（使えない名前か、通常のファイルではありません）"},
    };
    for (const auto& [args, message] : cases) {
        const BatchRun run = run_batch(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.out.find(message), std::string::npos) << args << ": " << run.out;
    }
}
