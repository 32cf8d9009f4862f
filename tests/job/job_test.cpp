/*
 * Runs whole jobs in throwaway folders and checks both the outcome they return and what is left on
 * disk. A job takes a file or an image already in memory, a config, and the path of the dropped
 * file, from which the output gets its name. Failures are expected back as an outcome with ok
 * false and an error text, not as an exception. Most tests start from one minimal config and
 * change the key under test; the clock and the keeping of the result image are optional arguments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vips/vips8>

#include "job/job.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>

#include "support/killed_child.h"
#endif

namespace fs = std::filesystem;
using orvane::Config;
using orvane::JobOutcome;

namespace {

// No watermark and no filing keys, so a job run from this saves a PNG and leaves the original
// alone. Tests that need filing or text add those keys themselves.
Config plain_job(const fs::path& out) {
    return Config{{"wm_type", "none"}, {"output_dir", out.string()}};
}

}  // namespace

TEST(Job, NamesOutputAfterTheDroppedFileWithoutOverwriting) {
    TempDir dir;
    write_test_png(dir / "photo.final.png");
    fs::create_directories(dir / "out");
    // The plain name and the first numbered one are both taken, so the search has to go on to _2.
    // The inner dot of "photo.final" belongs to the stem: only the last extension is dropped.
    write_bytes(dir / "out" / "photo.final_wm.png", "mine");
    write_bytes(dir / "out" / "photo.final_wm_1.png", "mine too");

    const JobOutcome outcome = orvane::run_job(dir / "photo.final.png", plain_job(dir / "out"), dir / "photo.final.png");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.out_path, dir / "out" / "photo.final_wm_2.png");
    EXPECT_EQ(read_bytes(dir / "out" / "photo.final_wm.png"), "mine");
    EXPECT_EQ(outcome.result.width(), 64);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.moved_to));
}

TEST(Job, CreatesTheDatedOutputFolder) {
    TempDir dir;
    write_test_png(dir / "a.png");
    const orvane::Clock may = [] { return orvane::LocalTime{2026, 5, 7}; };
    const JobOutcome outcome =
        orvane::run_job(dir / "a.png", plain_job(dir / "out" / "{YYYYMM}"), dir / "a.png", may);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.out_path, dir / "out" / "202605" / "a_wm.png");
}

TEST(Job, ImageFromTheCropDialogIsNamedAfterTheDroppedFile) {
    TempDir dir;
    // The pixels come from memory and shot.jpg never exists on disk: the path lends its stem only,
    // and the output is a PNG despite the .jpg.
    const JobOutcome outcome = orvane::run_job(orvane::Image(5, 4, orvane::rgba(1, 2, 3)), plain_job(dir.path()),
                                               dir / "shot.jpg");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.out_path, dir / "shot_wm.png");
}

TEST(Job, EmptyOutputFolderIsTheWorkingFolder) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const JobOutcome outcome = orvane::run_job(orvane::Image(5, 4, orvane::rgba(1, 2, 3)), plain_job(""), "shot.jpg");
    // The working folder belongs to the whole process. It is put back before the first ASSERT,
    // which would return early and leave later tests in the temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(fs::exists(dir / "shot_wm.png"));
}

TEST(Job, FailuresBecomeTheErrorOutcomeAndFileNothing) {
    TempDir dir;
    write_test_png(dir / "a.png");
    Config no_output = plain_job(dir / "out");
    // A missing key is an error, unlike the empty value, which means the working folder. Filing is
    // switched on so that a.png staying put shows that a failed job files nothing.
    no_output.erase("output_dir");
    no_output["move_original_enabled"] = true;
    no_output["original_dir"] = (dir / "orig").string();

    const JobOutcome missing_key = orvane::run_job(dir / "a.png", no_output, dir / "a.png");
    EXPECT_FALSE(missing_key.ok);
    EXPECT_EQ(missing_key.error, "設定 \"output_dir\" がありません");
    EXPECT_TRUE(fs::exists(dir / "a.png"));

    write_bytes(dir / "blocker", "a file where the output folder should be");
    Config unwritable = plain_job(dir / "blocker" / "out");
    unwritable["move_original_enabled"] = true;
    unwritable["original_dir"] = (dir / "orig").string();
    const JobOutcome no_folder = orvane::run_job(dir / "a.png", unwritable, dir / "a.png");
    EXPECT_FALSE(no_folder.ok);
    EXPECT_EQ(no_folder.error, "出力フォルダを作れません \"" + (dir / "blocker" / "out").string() +
                                   "\": 途中の名前がフォルダではありません");
    EXPECT_TRUE(fs::exists(dir / "a.png")) << "the original is not filed";
    EXPECT_FALSE(fs::exists(dir / "orig"));

    const JobOutcome missing_file = orvane::run_job(dir / "gone.png", plain_job(dir / "out"), dir / "gone.png");
    EXPECT_FALSE(missing_file.ok);
    EXPECT_EQ(missing_file.error, "画像を読めません \"" + (dir / "gone.png").string() + "\": ファイルがありません");

    Config text_size = plain_job(dir / "out");
    text_size["wm_type"] = "text";
    // Position and opacity are filled in so that the size is the value the error names.
    text_size["position"] = "右下";
    text_size["opacity"] = 100;
    text_size["size_percent"] = "abc";
    const JobOutcome bad_number = orvane::run_job(dir / "a.png", text_size, dir / "a.png");
    EXPECT_EQ(bad_number.error, "設定 \"size_percent\" が数値ではありません: \"abc\"");
}

// Noise of `colours` random RGBA colours: about a byte a pixel whatever the
// filter, so X's colour rule alone decides whether X keeps its PNG.
orvane::Image colour_noise(int colours, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> palette(static_cast<size_t>(colours));
    // All four bytes are random, so alpha varies too. The image has 120,000 pixels, about 400 for
    // each of 300 colours, so practically every palette entry appears.
    for (uint32_t& c : palette) c = uint32_t(rng());
    orvane::Image img(120, 1000);  // tall enough to decode in several bands
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = palette[rng() % palette.size()];
            std::memcpy(img.at(x, y), &c, 4);
        }
    return img;
}

// The batch wants no image back: the rows go once saved, from a PNG taken
// whole and from a TIFF that decodes in bands. The file and X's verdict,
// which counts the colours, must be those of a job that keeps the image.
TEST(Job, WithoutTheImageTheFileAndTheVerdictStay) {
    TempDir dir;
    // The two counts sit on either side of the colour limit: 256 is still kept, 300 is
    // recompressed.
    for (const int colours : {256, 300}) {
        const orvane::Image img = colour_noise(colours, unsigned(colours));
        orvane::testing::write_png(img, dir / "noise.png");
        // libvips wraps this memory without copying it, so img has to stay alive until tiffsave
        // has finished.
        vips::VImage::new_from_memory(const_cast<uint8_t*>(img.data()), img.byte_size(), img.width(), img.height(), 4,
                                      VIPS_FORMAT_UCHAR)
            .tiffsave((dir / "noise.tif").string().c_str());
        for (const char* name : {"noise.png", "noise.tif"}) {
            // Separate folders give both jobs the same run of names. The PNG and the TIFF share
            // the stem "noise", so later saves get numbers, and the files are read through
            // out_path.
            const JobOutcome kept = orvane::run_job(dir / name, plain_job(dir / "kept"), dir / name);
            const JobOutcome saved = orvane::run_job(dir / name, plain_job(dir / "saved"), dir / name,
                                                     orvane::system_clock, orvane::KeepResult::no);
            ASSERT_TRUE(kept.ok && saved.ok) << kept.error << saved.error;
            EXPECT_EQ(kept.result.width(), 120);
            EXPECT_TRUE(saved.result.empty());
            EXPECT_EQ(read_bytes(saved.out_path), read_bytes(kept.out_path)) << name;
            const auto expected = colours <= 256 ? orvane::x::Fate::Kept : orvane::x::Fate::Recompressed;
            EXPECT_EQ(kept.x_verdict.fate, expected) << name << " " << colours;
            EXPECT_EQ(saved.x_verdict.fate, expected) << name << " " << colours;
        }
    }
}

// A name the file system takes is saved, however little room its
// temporary name would leave.
TEST(Job, NamesUpToTheSystemsLimitAreSaved) {
    TempDir dir;
    // The suffix "_wm.png" adds 7 bytes: 231 gives 238, and 248 gives exactly 255.
    for (size_t stem : {231, 248}) {  // "<stem>_wm.png" up to 255 bytes
        const fs::path dropped = dir / (std::string(stem, 'a') + ".png");
        const JobOutcome outcome = orvane::run_job(orvane::Image(5, 4, orvane::rgba(1, 2, 3)), plain_job(dir / "out"), dropped);
        ASSERT_TRUE(outcome.ok) << stem << ": " << outcome.error;
        EXPECT_EQ(outcome.out_path.filename().string().size(), stem + 7);
        EXPECT_TRUE(fs::exists(outcome.out_path));
    }
}

// A save killed while it writes leaves no file under an output name; the
// next job removes its temporary file and takes the name. The kill comes
// from a POSIX file size limit, which Windows does not have.
#ifndef _WIN32
TEST(Job, SaveKilledMidwayLeavesNoOutputAndTheNextJobCleansUp) {
    TempDir dir;
    write_test_png(dir / "a.png");
    fs::create_directories(dir / "out");
    const ChildEnd child = run_killed([&] {
        // Both the signal setting and the limit are made inside the child, because they last for
        // the life of a process and would otherwise hit later tests.
        signal(SIGXFSZ, SIG_DFL);  // writing past the cap kills the process
        const rlimit cap{100, 100};
        setrlimit(RLIMIT_FSIZE, &cap);
        orvane::run_job(dir / "a.png", plain_job(dir / "out"), dir / "a.png");
    });
    ASSERT_EQ(child.signal, SIGXFSZ);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "out")) left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    // The temporary name carries the pid of the process that wrote it, here one that is dead
    // before the next job starts.
    EXPECT_TRUE(left[0].starts_with(".orvane-" + std::to_string(child.pid) + "-")) << left[0];

    const JobOutcome outcome = orvane::run_job(dir / "a.png", plain_job(dir / "out"), dir / "a.png");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.out_path, dir / "out" / "a_wm.png");
    // One entry means the temporary file is gone and only the new output remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}
#endif  // _WIN32

TEST(Job, StatusTexts) {
    JobOutcome outcome;
    outcome.out_path = "/o/a_wm.png";
    // 0.25 is exact in binary, a true tie, and is expected to round to the even digit, 0.2; 1.96
    // rounds up and keeps its zero as 2.0.
    outcome.elapsed = 0.25;
    EXPECT_EQ(orvane::completion_text(outcome), "完了: a_wm.png (0.2s)");
    outcome.elapsed = 1.96;
    EXPECT_EQ(orvane::completion_text(outcome), "完了: a_wm.png (2.0s)");
    EXPECT_EQ(orvane::filing_part(std::monostate{}), "");
    EXPECT_EQ(orvane::filing_part(fs::path("/x/b.png")), "原本→b.png");
    EXPECT_EQ(orvane::filing_part(orvane::FilingError{"denied"}), "原本移動失敗: denied");
}
