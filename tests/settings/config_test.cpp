/*
 * Checks how the settings record travels between memory and config.json, and how date placeholders
 * in folder names are expanded. serialize_config fixes the exact text, load_config gives a record
 * or none and tells the reason through ConfigProblem, and save_config must leave the old bytes
 * whole when it fails or is killed. SettingsStore sits on top of these and merges one window's
 * changes into the file as it stands at that moment. The tests that touch files work in a TempDir
 * of their own, and process limits are either put back or set in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "settings/config.h"
#include "settings/store.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "support/killed_child.h"
#endif

namespace fs = std::filesystem;
using orvane::Config;

TEST(ConfigWriter, WritesExactBytes) {
    Config cfg = Config::object();
    cfg["wm_type"] = "text";
    cfg["wm_text"] = "透かし\n\"引用\"\\\t\x01\x1f";
    cfg["position"] = "右下";
    // A real keeps its point (20.0) while the integer on the next line stays bare (90), so the
    // number's type survives a save and a load.
    cfg["size_percent"] = 20.0;
    cfg["wm_rotation_deg"] = 90;
    cfg["wm_color"] = nullptr;
    cfg["outline_enabled"] = false;
    cfg["my_own_key"] = true;
    const std::string expected =
        "{\r\n"
        "  \"wm_type\": \"text\",\r\n"
        "  \"wm_text\": \"透かし\\n\\\"引用\\\"\\\\\\t\\u0001\\u001f\",\r\n"
        "  \"position\": \"右下\",\r\n"
        "  \"size_percent\": 20.0,\r\n"
        "  \"wm_rotation_deg\": 90,\r\n"
        "  \"wm_color\": null,\r\n"
        "  \"outline_enabled\": false,\r\n"
        "  \"my_own_key\": true\r\n"
        "}";
    EXPECT_EQ(orvane::serialize_config(cfg), expected);
    EXPECT_EQ(orvane::serialize_config(Config::object()), "{}");
}

// The pairs sit on both sides of the switch to an exponent: 0.0001 stays plain but 1e-05 does not,
// and 123456789012345.0 stays plain while 1e16 becomes 1e+16. A whole number still gets ".0",
// without which it would be read back as an integer.
TEST(ConfigWriter, RealsAreShortestWithPointOrExponent) {
    const std::pair<double, const char*> cases[] = {
        {20.0, "20.0"},      {0.75, "0.75"},      {1e-05, "1e-05"},     {0.0001, "0.0001"},
        {-2.5, "-2.5"},      {0.1, "0.1"},        {1e16, "1e+16"},      {123456789012345.0, "123456789012345.0"},
        {1.5e300, "1.5e+300"}, {0.0, "0.0"},      {100000.0, "100000.0"}, {2.0 / 3.0, "0.6666666666666666"},
    };
    for (const auto& [value, text] : cases) {
        Config cfg = {{"v", value}};
        EXPECT_EQ(orvane::serialize_config(cfg), std::string("{\r\n  \"v\": ") + text + "\r\n}") << text;
        // Shortest must not mean rounded: the text has to parse to the very same double, as
        // 0.6666666666666666 does for 2/3.
        EXPECT_EQ(Config::parse(orvane::serialize_config(cfg))["v"].get<double>(), value) << text;
    }
}

TEST(ConfigFile, KeyOrderSurvivesLoadChangeAndSave) {
    TempDir dir;
    const fs::path path = dir / "config.json";
    write_bytes(path, "{\"unknown\": [1, {\"a\": 2}],\n\"opacity\": 70, \"wm_type\": \"image\"}");
    Config cfg = *orvane::load_config(path);
    // A changed key keeps its place in the middle of the file, and the new x_ratio goes to the
    // end. The unknown key, nested list included, has to come through untouched.
    cfg["opacity"] = 50.0;
    cfg["x_ratio"] = 0.75;
    orvane::save_config(cfg, path);
    EXPECT_EQ(read_bytes(path),
              "{\r\n  \"unknown\": [\r\n    1,\r\n    {\r\n      \"a\": 2\r\n    }\r\n  ],\r\n"
              "  \"opacity\": 50.0,\r\n  \"wm_type\": \"image\",\r\n  \"x_ratio\": 0.75\r\n}");
    EXPECT_EQ(*orvane::load_config(path), cfg);
}

TEST(ConfigFile, MissingFileGivesNoneAndNoBackup) {
    TempDir dir;
    EXPECT_FALSE(orvane::load_config(dir / "config.json"));
    EXPECT_FALSE(fs::exists(dir / "config.json.bak"));
}

TEST(ConfigFile, EmptyObjectLoadsAsEmptyRecord) {
    TempDir dir;
    write_bytes(dir / "config.json", "{}");
    auto cfg = orvane::load_config(dir / "config.json");
    // An empty record is not the same as none: the optional holds a value, so the file counts as
    // read.
    ASSERT_TRUE(cfg);
    EXPECT_TRUE(cfg->empty());
}

// The positions in the reasons count from 1. In the invalid UTF-8 case six characters precede the
// bad byte on the second line, hence character 7. In the truncated case the text is six characters
// long and the error lies just past its end, again at 7.
TEST(ConfigFile, UnusableFileGivesNoneAndExactBackupAndSaysWhy) {
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "ファイルが空です"},
        {"blanks only", " \r\n", "ファイルが空です"},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", "先頭に BOM があります"},
        {"invalid UTF-8", "{\n\"a\": \"\xff\xfe\"}", "UTF-8 ではない文字があります（2 行目 7 文字目）"},
        {"invalid JSON", "{\"a\": 1,}", "JSON の書き方に誤りがあります（1 行目 9 文字目）"},
        {"truncated", "{\"a\": ", "JSON の書き方に誤りがあります（1 行目 7 文字目）"},
        {"list at top", "[1, 2]", "全体が { } で囲まれた設定の形ではありません"},
        {"number at top", "42", "全体が { } で囲まれた設定の形ではありません"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        TempDir dir;
        const fs::path path = dir / "config.json", backup = dir / "config.json.bak";
        // The backup must replace an older one, not give way to it.
        write_bytes(backup, "an older backup");
        write_bytes(path, bytes);
        // September 2020; the file clock's own epoch is 2174, past what Windows' utime takes.
        const auto stamp = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000)));
        // A time far in the past tells a carried-over modification time from that of a freshly
        // written backup, which would be now.
        fs::last_write_time(path, stamp);

        orvane::ConfigProblem problem;
        EXPECT_FALSE(orvane::load_config(path, &problem)) << what;
        EXPECT_EQ(problem.reason, reason) << what;
        EXPECT_FALSE(problem.backup_error) << what;
        EXPECT_EQ(read_bytes(backup), bytes) << what;
        EXPECT_EQ(fs::last_write_time(backup), stamp) << what;
        EXPECT_EQ(read_bytes(path), bytes) << what << ": the original stays as it was";
    }
}

namespace {

// The object itself counts as one level, so nested(64) is 65 deep and refused, while nested(63) is
// 64 deep and still accepted.
std::string nested(int depth) { return "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// Makes keys k0 to k(count-1), all different, with a comma before each but the first; many_keys(2)
// gives {"k0":0,"k1":0}.
std::string many_keys(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return text + "}";
}

}  // namespace

// Files that would crash the program at every start (a stack overflow when
// the record is copied) or keep it loading for many minutes are unusable.
TEST(ConfigFile, AbsurdlyDeepOrLargeFilesAreUnusable) {
    // Each limit has to be hit by itself for its own reason to show. The 10 001 keys take about 99
    // kB, well below the size limit, so their number decides; a million keys take over 11 MB, and
    // there the size is what gets reported.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nested 100 000 deep", nested(100'000), "入れ子が深すぎます"},
        {"nested 65 deep", nested(64), "入れ子が深すぎます"},
        {"a million keys", many_keys(1'000'000), "ファイルが大きすぎます（11 MB。設定は 1 MB までです）"},
        {"10 001 keys", many_keys(10'001), "項目が多すぎます"},
        {"over 1 MB of text", "{\"wm_text\": \"" + std::string(1 << 20, 'x') + "\"}",
         "ファイルが大きすぎます（1 MB。設定は 1 MB までです）"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        TempDir dir;
        write_bytes(dir / "config.json", bytes);
        orvane::ConfigProblem problem;
        EXPECT_FALSE(orvane::load_config(dir / "config.json", &problem)) << what;
        EXPECT_EQ(problem.reason, reason) << what;
        // Even a file refused for its size is backed up whole.
        EXPECT_EQ(fs::file_size(dir / "config.json.bak"), bytes.size()) << what;
    }
    TempDir dir;
    // The largest inputs still accepted. The text case is exactly 1 MB: 13 bytes before the x's
    // and 2 after them make up the 15 taken off 1 << 20.
    for (const std::string& usable :
         {nested(63), many_keys(10'000), "{\"wm_text\": \"" + std::string((1 << 20) - 15, 'x') + "\"}"}) {
        write_bytes(dir / "config.json", usable);
        EXPECT_TRUE(orvane::load_config(dir / "config.json")) << usable.substr(0, 40);
    }
}

// A name that cannot be read as a file: none, as on the first start, and
// never a hang or an exception.
TEST(ConfigFile, NameThatIsNoReadableFileGivesNone) {
    TempDir dir;
    fs::create_directory(dir / "folder.json");
    std::vector<const char*> names = {"folder.json"};
#ifndef _WIN32
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    names.push_back("fifo.json");
#endif
    for (const char* name : names) {
        EXPECT_FALSE(orvane::load_config(dir / name)) << name;
        const orvane::SettingsStore store(dir / name);
        EXPECT_FALSE(store.has_settings()) << name;
        EXPECT_FALSE(store.unreadable()) << name << ": nothing was kept as a backup";
    }
}

TEST(ConfigFile, CrLfAndLfBothRead) {
    TempDir dir;
    write_bytes(dir / "config.json", "{\r\n  \"a\": \"x\",\n  \"b\": 1\r\n}");
    EXPECT_EQ(*orvane::load_config(dir / "config.json"), (Config{{"a", "x"}, {"b", 1}}));
}

TEST(ConfigFile, FailedSaveKeepsOldSettingsAndSaysWhyInJapanese) {
    TempDir dir;
    Config cfg = {{"a", 1}};
    try {
        orvane::save_config(cfg, dir / "missing-folder" / "config.json");
        // ADD_FAILURE records the failure without throwing, so the handler below sees nothing but
        // what save_config threw.
        ADD_FAILURE() << "expected a failure";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("ファイルまたはフォルダがありません"), std::string::npos) << e.what();
    }

    // A folder in the way: the rename fails and nothing is left behind.
    fs::create_directory(dir / "config.json");
    // The file inside proves that the folder in the way is neither emptied nor replaced.
    write_bytes(dir / "config.json" / "keep", "x");
    EXPECT_THROW(orvane::save_config(cfg, dir / "config.json"), std::system_error);
    EXPECT_EQ(read_bytes(dir / "config.json" / "keep"), "x");
    // The single entry is the folder config.json itself; a second one would be a temporary file
    // left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Running out of room and being killed midway are played with POSIX process
// limits and signals, which Windows does not have.
#ifndef _WIN32
namespace {

// Caps the size of any file this process writes, as a full disk would; even
// root cannot write past it. The signal is ignored so the write just fails.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit capped = old_;
        // Lowers the soft limit and leaves the hard one alone, since a process without privileges
        // could not raise a hard limit again in the destructor.
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    // The limit and the signal handler belong to the whole process, so without this the later
    // tests would fail to write their files too.
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    sighandler_t old_handler_{};
};

}  // namespace

TEST(ConfigFile, SaveThatRunsOutOfSpaceKeepsTheOldFileByteForByte) {
    TempDir dir;
    const std::string old = "{\r\n  \"old\": true,\r\n  \"opacity\": 70\r\n}";
    write_bytes(dir / "config.json", old);
    const Config bigger = {{"wm_text", std::string(200, 'x')}};
    {
        // The 200 characters of text go far past 16 bytes, so the write breaks off midway. The
        // inner scope lifts the cap before the checks below.
        const FileSizeCap cap(16);
        EXPECT_THROW(orvane::save_config(bigger, dir / "config.json"), std::system_error);
    }
    EXPECT_EQ(read_bytes(dir / "config.json"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "the partly written temporary file is removed";
}
#endif  // _WIN32

TEST(ConfigFile, SaveReplacesExistingFile) {
    TempDir dir;
    write_bytes(dir / "config.json", "{\"old\": true}");
    orvane::save_config(Config{{"new", 1}}, dir / "config.json");
    EXPECT_EQ(read_bytes(dir / "config.json"), "{\r\n  \"new\": 1\r\n}");
}

// A file made read-only is never replaced; any other keeps its mode.
TEST(ConfigFile, SaveRespectsTheFilesMode) {
    TempDir dir;
    const std::string old = "{\"old\": true}";
    write_bytes(dir / "config.json", old);
    // On POSIX a rename over a file asks for write permission on the folder, not on the file, so
    // this mode alone would not stop a replacement; the save has to look at it.
    fs::permissions(dir / "config.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        orvane::save_config(Config{{"new", 1}}, dir / "config.json");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("読み取り専用のため保存できません"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(dir / "config.json"), old);
    EXPECT_EQ(fs::status(dir / "config.json").permissions(), fs::perms(0444));

    fs::permissions(dir / "config.json", fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms writable = fs::status(dir / "config.json").permissions();  // 0600; Windows knows only read-only or not
    orvane::save_config(Config{{"new", 1}}, dir / "config.json");
    EXPECT_EQ(read_bytes(dir / "config.json"), "{\r\n  \"new\": 1\r\n}");
    // The new contents must carry the old file's mode, not the default one of a newly made file.
    EXPECT_EQ(fs::status(dir / "config.json").permissions(), writable);
}

#ifndef _WIN32
// A save killed while it writes leaves the old file as it was, and only a
// temporary file of its own, which the next start removes.
TEST(ConfigFile, SaveKilledMidwayLeavesTheOldFileAndATemporaryTheNextStartRemoves) {
    TempDir dir;
    const std::string old = "{\"wm_type\": \"none\"}";
    write_bytes(dir / "config.json", old);
    // The limit and the signal setting are made inside the child, so they end with it and the test
    // process needs no restoring.
    const ChildEnd child = run_killed([&] {
        signal(SIGXFSZ, SIG_DFL);  // writing past the cap kills the process
        const rlimit cap{16, 16};
        setrlimit(RLIMIT_FSIZE, &cap);
        orvane::save_config(Config{{"wm_text", std::string(200, 'x')}}, dir / "config.json");
    });
    ASSERT_EQ(child.signal, SIGXFSZ);
    EXPECT_EQ(read_bytes(dir / "config.json"), old);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    // Directory order is unspecified; after sorting, the temporary comes first because '.' sorts
    // before the 'c' of config.json.
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 2u);
    const std::string prefix = ".orvane-" + std::to_string(child.pid) + "-";
    // The 16 characters after the prefix are a 12-character tag and ".tmp".
    EXPECT_TRUE(left[0].starts_with(prefix) && left[0].ends_with(".tmp") && left[0].size() == prefix.size() + 16)
        << left[0];

    // Opening the store is what removes the leftover: its writer is dead, so nobody holds its lock
    // any more. The old settings are read as if no save had been tried.
    const orvane::SettingsStore next_start(dir / "config.json");
    EXPECT_EQ(*next_start.record(), (Config{{"wm_type", "none"}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
#endif  // _WIN32

TEST(ConfigFile, SaveWritesThroughSymbolicLinks) {
    TempDir dir;
    fs::create_directories(dir / "sync");
    write_bytes(dir / "sync" / "settings.json", "{\"old\": true}");
    // A relative target counts from the folder of the link, not from the working directory, so the
    // save has to resolve it that way. With the absolute link below this makes a chain of two, and
    // both links must still be links afterwards.
    fs::create_symlink("sync/settings.json", dir / "hop.json");
    fs::create_symlink(dir / "hop.json", dir / "config.json");
    orvane::save_config(Config{{"new", 1}}, dir / "config.json");
    EXPECT_TRUE(fs::is_symlink(dir / "config.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "hop.json"));
    EXPECT_EQ(read_bytes(dir / "sync" / "settings.json"), "{\r\n  \"new\": 1\r\n}");
}

#ifndef _WIN32
// A settings file linked to a device (or a folder) is not replaced by a plain file.
TEST(ConfigFile, SaveThroughALinkToSomethingThatIsNoFileIsRefused) {
    TempDir dir;
    fs::create_symlink("/dev/null", dir / "config.json");
    EXPECT_THROW(orvane::save_config(Config{{"new", 1}}, dir / "config.json"), std::system_error);
    // Run as root, a save that followed the link and renamed over its target would have replaced
    // the device itself.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(dir / "config.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
#endif

// Two windows over one file: each save writes only what its own window
// changed, into the record as the file holds it then.
TEST(SettingsStore, SavesOnlyWhatItChangedIntoTheFileAsItIsNow) {
    TempDir dir;
    const fs::path path = dir / "config.json";
    write_bytes(path, R"({"wm_type": "image", "output_dir": "old", "opacity": 70, "gone": 1})");
    // Both stores read the file before either changes it, so from here on each holds a record that
    // the other's saves make out of date.
    orvane::SettingsStore first(path), second(path);

    second.update([](Config& c) {
        c["output_dir"] = "new";
        c.erase("gone");
    });
    // The first store still holds output_dir "old" and "gone" in its own record. Writing that
    // record whole would undo the second store's change and bring the erased key back, so just
    // window_geometry may reach the file.
    first.update([](Config& c) { c["window_geometry"] = "480x320+10+10"; });
    EXPECT_EQ(*orvane::load_config(path), (Config{{"wm_type", "image"},
                                                  {"output_dir", "new"},
                                                  {"opacity", 70},
                                                  {"window_geometry", "480x320+10+10"}}));
    EXPECT_EQ((*first.record())["output_dir"], "old") << "a window keeps what it read";

    // The settings dialog hands back a whole record; keys it did not change
    // leave the other window's values alone, a changed key wins.
    Config dialog = *first.record();
    // The dialog's output_dir is "old", the same as in the first store's record, so it is no
    // change and the file keeps "new". Opacity goes from 70 to 50.0 and is written.
    dialog["opacity"] = 50.0;
    first.replace(dialog);
    EXPECT_EQ((*orvane::load_config(path))["output_dir"], "new");
    EXPECT_EQ((*orvane::load_config(path))["opacity"], 50.0);

    // A file that went away, or that cannot be read, gets the whole record.
    fs::remove(path);
    // Nothing has changed since the last save, but with no file to merge into, writing the changes
    // alone would lose all the other settings.
    first.save();
    EXPECT_EQ(*orvane::load_config(path), *first.record());
    write_bytes(path, "{ broken");
    // The broken text is backed up before the second store's whole record takes its place, so a
    // hand edit gone wrong can still be recovered.
    second.save();
    EXPECT_EQ(*orvane::load_config(path), *second.record());
    EXPECT_EQ(read_bytes(dir / "config.json.bak"), "{ broken");
}

TEST(FolderTemplates, ExpandWithTheDateReadOnce) {
    // Month and day have one digit, so the expected texts also show the zero padding: 5 and 7 give
    // 05 and 07. Placeholders for the time of day are not known here and stay as written.
    const orvane::LocalTime may7{2026, 5, 7, 9, 8, 6};
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\backup\\{YYYYMM}", "D:\\backup\\202605"},
        {"{YYYY}-{MM}-{DD}", "2026-05-07"},
        {"x/{YYYYMMDD}/{YYYY}{YYYY}", "x/20260507/20262026"},
        {"{HH}{MIN}{SS}{HHMMSS}{NAME}", "{HH}{MIN}{SS}{HHMMSS}{NAME}"},
        {"", ""},
    };
    int reads = 0;
    orvane::Clock clock = [&] { ++reads; return may7; };
    for (const auto& [in, out] : cases) EXPECT_EQ(orvane::expand_path_placeholders(in, clock), out) << in;
    // One read for each placeholder would already make 1 + 3 + 3 = 7 in the first three templates.
    // A single read per template keeps a path from mixing two dates when midnight passes during
    // the expansion.
    EXPECT_EQ(reads, 4);
}
