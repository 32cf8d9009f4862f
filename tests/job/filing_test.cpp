#include <gtest/gtest.h>

#include <chrono>

#include "job/filing.h"
#include "settings/config_values.h"
#include "settings/text.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>

#include "support/killed_child.h"
#endif

namespace fs = std::filesystem;
using orvane::Config;
using orvane::FileMoveOps;
using orvane::FilingError;
using orvane::MovedTo;

namespace {

const orvane::Clock may7 = [] { return orvane::LocalTime{2026, 5, 7, 13, 4, 5}; };

void touch(const fs::path& p, const std::string& content = "data") {
    fs::create_directories(p.parent_path());
    write_bytes(p, content);
}

}  // namespace

TEST(FileNameTemplates, ExpandInOrderAndFlattenSeparators) {
    const struct {
        const char* pattern;
        const char* src;
        const char* expected;
    } cases[] = {
        {"{YYYYMMDD}_{NAME}.{EXT}", "/in/foo.jpg", "20260507_foo.jpg"},
        {"{NAME}.{EXT}", "/in/photo.JPG", "photo.JPG"},
        {"{YYYY}/{NAME}.{EXT}", "/in/photo.jpg", "2026_photo.jpg"},
        {"a:b<c>d\"e\\f|g?h*i", "/in/x.png", "a_b_c_d_e_f_g_h_i"},
        {"{HH}{MIN}{SS}-{HHMMSS}", "/in/x.png", "130405-130405"},
        {"{NAME}.{EXT}", "/in/a{DD}.png", "a07.png"},
        {"{NAME}.{EXT}", "/in/archive.tar.gz", "archive.tar.gz"},
        {"{NAME}", "/in/noext", "noext"},
        {"", "/in/a:b.png", "a:b.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::expand_filename_placeholders(c.pattern, c.src, may7), c.expected) << c.pattern;
    }
}

TEST(MoveWithUniqueName, NumbersCollisionsAndNeverOverwrites) {
    TempDir dir;
    touch(dir / "in" / "photo.jpg", "new");
    touch(dir / "out" / "photo.jpg", "first");
    touch(dir / "out" / "photo_1.jpg", "second");
    const fs::path moved = orvane::move_with_unique_name(dir / "in" / "photo.jpg", dir / "out", "");
    EXPECT_EQ(moved, dir / "out" / "photo_2.jpg");
    EXPECT_EQ(read_bytes(moved), "new");
    EXPECT_EQ(read_bytes(dir / "out" / "photo.jpg"), "first");
    EXPECT_FALSE(fs::exists(dir / "in" / "photo.jpg"));
}

TEST(MoveWithUniqueName, CreatesFolderAndUsesTargetName) {
    TempDir dir;
    touch(dir / "a.png");
    const fs::path moved = orvane::move_with_unique_name(dir / "a.png", dir / "x" / "y", "b.png");
    EXPECT_EQ(moved, dir / "x" / "y" / "b.png");
    EXPECT_TRUE(fs::exists(moved));
}

TEST(MoveWithUniqueName, NameTakenBetweenCheckAndMoveGetsNextNumber) {
    TempDir dir;
    touch(dir / "a.png", "mine");
    FileMoveOps ops = orvane::real_file_ops();
    ops.rename = [&, first = true](const fs::path& from, const fs::path& to) mutable {
        if (first) touch(to, "someone else's");  // appears right after our check
        first = false;
        return orvane::real_file_ops().rename(from, to);
    };
    const fs::path moved = orvane::move_with_unique_name(dir / "a.png", dir / "out", "", ops);
    EXPECT_EQ(moved, dir / "out" / "a_1.png");
    EXPECT_EQ(read_bytes(dir / "out" / "a.png"), "someone else's");
    EXPECT_EQ(read_bytes(moved), "mine");
}

TEST(MoveWithUniqueName, AcrossVolumesCopiesWithTimesThenDeletes) {
    TempDir dir;
    touch(dir / "a.png", "pixels");
    // July 2017; the file clock's own epoch is 2174, past what Windows' utime takes.
    const auto stamp = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1'500'000'000)));
    fs::last_write_time(dir / "a.png", stamp);
    FileMoveOps ops = orvane::real_file_ops();
    ops.rename = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::cross_device_link); };

    const fs::path moved = orvane::move_with_unique_name(dir / "a.png", dir / "other", "", ops);
    EXPECT_EQ(read_bytes(moved), "pixels");
    EXPECT_EQ(fs::last_write_time(moved), stamp);
    EXPECT_FALSE(fs::exists(dir / "a.png"));
}

TEST(MoveWithUniqueName, AcrossVolumesFailedDeleteKeepsCopyAndFails) {
    TempDir dir;
    touch(dir / "a.png", "pixels");
    FileMoveOps ops = orvane::real_file_ops();
    ops.rename = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::cross_device_link); };
    ops.remove = [](const fs::path&) { return std::make_error_code(std::errc::permission_denied); };

    EXPECT_THROW(orvane::move_with_unique_name(dir / "a.png", dir / "other", "", ops), std::system_error);
    EXPECT_EQ(read_bytes(dir / "other" / "a.png"), "pixels");
    EXPECT_EQ(read_bytes(dir / "a.png"), "pixels");
}

TEST(MoveWithUniqueName, AcrossVolumesFailedCopyLeavesOnlyTheOriginalAndSaysWhy) {
    TempDir dir;
    touch(dir / "a.png", "pixels");
    FileMoveOps ops = orvane::real_file_ops();
    ops.rename = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::cross_device_link); };
    ops.copy = [](const fs::path&, orvane::platform::TempFile& into) {  // the disk fills up half-way
        into.write("pix");
        return std::make_error_code(std::errc::no_space_on_device);
    };

    try {
        orvane::move_with_unique_name(dir / "a.png", dir / "other", "", ops);
        ADD_FAILURE() << "the move succeeded";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("ディスクの空き容量が足りません"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("原本を \"" + (dir / "other").string() + "\" にコピーできません"),
                  std::string::npos)
            << "names the full disk's folder: " << e.what();
    }
    EXPECT_TRUE(fs::is_empty(dir / "other"));
    EXPECT_EQ(read_bytes(dir / "a.png"), "pixels");
}

// kill -9 in the middle of a copy to another volume: the final name never
// holds a partial copy, the original stays, and the next run removes the
// temporary file and files the original under its own name. The child that
// is killed comes from fork(), which Windows does not have.
#ifndef _WIN32
TEST(MoveWithUniqueName, AcrossVolumesKilledCopyLeavesNoPartialFileUnderTheFinalName) {
    TempDir dir;
    const std::string pixels(100'000, 'p');
    touch(dir / "big.png", pixels);
    FileMoveOps ops = orvane::real_file_ops();
    ops.rename = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::cross_device_link); };
    FileMoveOps killed = ops;
    killed.copy = [&](const fs::path&, orvane::platform::TempFile& into) {
        into.write(pixels.substr(0, pixels.size() / 2));
        raise(SIGKILL);
        return std::error_code();
    };
    const ChildEnd child = run_killed([&] { orvane::move_with_unique_name(dir / "big.png", dir / "archive", "", killed); });
    ASSERT_EQ(child.signal, SIGKILL);
    EXPECT_FALSE(fs::exists(dir / "archive" / "big.png"));
    EXPECT_EQ(read_bytes(dir / "big.png"), pixels);

    orvane::platform::remove_stale_temporaries(dir / "archive");
    EXPECT_TRUE(fs::is_empty(dir / "archive"));
    EXPECT_EQ(orvane::move_with_unique_name(dir / "big.png", dir / "archive", "", ops), dir / "archive" / "big.png");
    EXPECT_EQ(read_bytes(dir / "archive" / "big.png"), pixels);
}
#endif  // _WIN32

TEST(FileOriginal, DecidesWhetherAndWhereToMove) {
    struct Case {
        const char* what;
        Config cfg;        // "{IN}" in original_dir stands for the original's folder
        const char* name;  // the dropped file, inside the input folder
        const char* expected;  // path relative to the test folder, "" for no move
    };
    const Case cases[] = {
        {"filing off", {{"original_dir", "out"}}, "a.jpg", ""},
        // Only a JSON true switches filing on; hand-edited values never make filing fail.
        {"switch null", {{"move_original_enabled", nullptr}, {"original_dir", "out"}}, "a.jpg", ""},
        {"switch 1", {{"move_original_enabled", 1}, {"original_dir", "out"}}, "a.jpg", ""},
        {"switch text", {{"move_original_enabled", "yes"}, {"original_dir", "out"}}, "a.jpg", ""},
        {"blank folder", {{"move_original_enabled", true}, {"original_dir", " \u3000 "}}, "a.jpg", ""},
        {"null folder", {{"move_original_enabled", true}, {"original_dir", nullptr}}, "a.jpg", ""},
        {"dated folder and name",
         {{"move_original_enabled", true}, {"original_dir", "out/{YYYYMM}"},
          {"original_filename_pattern", "{YYYYMMDD}_{NAME}.{EXT}"}},
         "foo.jpg", "out/202605/20260507_foo.jpg"},
        {"empty pattern keeps the name",
         {{"move_original_enabled", true}, {"original_dir", "out"}, {"original_filename_pattern", ""}},
         "photo.JPG", "out/photo.JPG"},
        {"same folder, same name", {{"move_original_enabled", true}, {"original_dir", "{IN}"}}, "a.jpg", ""},
        {"same folder, new name",
         {{"move_original_enabled", true}, {"original_dir", "{IN}"},
          {"original_filename_pattern", "{YYYYMMDD}_{NAME}.{EXT}"}},
         "a.jpg", "in/20260507_a.jpg"},
        // Where letter case counts the file simply takes the new case; where it
        // does not (Windows), the new name names the original itself.
        {"same folder, case-only rename",
         {{"move_original_enabled", true}, {"original_dir", "{IN}"}, {"original_filename_pattern", "X.{EXT}"}},
#ifdef _WIN32
         "x.jpg", "in/X_1.jpg"},
#else
         "x.jpg", "in/X.jpg"},
#endif
    };
    for (const Case& c : cases) {
        TempDir dir;
        touch(dir / "in" / c.name);
        Config cfg = c.cfg;
        const std::string folder = orvane::string_or(cfg, "original_dir", "");
        if (!orvane::trim(folder).empty())
            cfg["original_dir"] = folder == "{IN}" ? (dir / "in").string() : (dir / folder).string();
        const MovedTo result = orvane::file_original(cfg, dir / "in" / c.name, may7);
        if (*c.expected == 0) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << c.what;
            EXPECT_TRUE(fs::exists(dir / "in" / c.name)) << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<fs::path>(result)) << c.what;
            EXPECT_EQ(std::get<fs::path>(result), dir / c.expected) << c.what;
            EXPECT_TRUE(fs::exists(dir / c.expected)) << c.what;
        }
    }
}

TEST(FileOriginal, FailuresBecomeTheErrorPair) {
    TempDir dir;
    touch(dir / "a.jpg");
    touch(dir / "blocker");  // a file where the folder should be
    const Config cfg = {{"move_original_enabled", true}, {"original_dir", (dir / "blocker" / "sub").string()}};
    const MovedTo result = orvane::file_original(cfg, dir / "a.jpg", may7);
    ASSERT_TRUE(std::holds_alternative<FilingError>(result));
    EXPECT_NE(std::get<FilingError>(result).message.find("blocker"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "a.jpg"));
}

// Originals the filing must leave where they are, each with its reason in
// the status: the image the watermark is made of (every later job would
// fail without it), one another run already filed, and a name pattern that
// names no file.
TEST(FileOriginal, OriginalsLeftInPlaceSayWhy) {
    const struct {
        const char* what;
        const char* dropped;  // inside the test folder
        const char* pattern;
        bool failure;         // FilingError, else NotFiled
        const char* says;
    } cases[] = {
        {"the watermark image", "in/logo.png", "{NAME}.{EXT}", false, "透かし画像として使われているため移動しません"},
        {"the watermark image by another spelling", "in/../in/logo.png", "{NAME}.{EXT}", false, "透かし画像"},
        {"gone before the filing", "in/gone.jpg", "{NAME}.{EXT}", true, "原本が見つかりません"},
        {"a pattern of two dots", "in/a.jpg", "..", true, "原本の新しい名前 \"..\" はファイル名に使えません"},
        {"a pattern of one dot", "in/a.jpg", ".", true, "はファイル名に使えません"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        touch(dir / "in" / "logo.png");
        touch(dir / "in" / "a.jpg");
        const Config cfg = {{"wm_type", "text"}, {"watermark_path", (dir / "in" / "logo.png").string()},
                            {"move_original_enabled", true}, {"original_dir", (dir / "out").string()},
                            {"original_filename_pattern", c.pattern}};
        const MovedTo result = orvane::file_original(cfg, dir / c.dropped, may7);
        const std::string said = c.failure ? std::get_if<FilingError>(&result) ? std::get<FilingError>(result).message : ""
                                 : std::get_if<orvane::NotFiled>(&result) ? std::get<orvane::NotFiled>(result).reason : "";
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(fs::exists(dir / "in" / "logo.png")) << c.what;
        EXPECT_TRUE(fs::exists(dir / "in" / "a.jpg")) << c.what;
        EXPECT_FALSE(fs::exists(dir / "out") && !fs::is_empty(dir / "out")) << c.what;
        EXPECT_FALSE(fs::exists(dir / ".._1")) << c.what;
    }
}

TEST(Trim, StripsUnicodeWhiteSpaceOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  a b  ", "a b"}, {"\u3000\u3000フォルダ\u3000", "フォルダ"}, {"\t\r\n", ""},
        {"\u00a0x\u2003", "x"}, {"全角", "全角"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(orvane::trim(in), out) << in;
}
