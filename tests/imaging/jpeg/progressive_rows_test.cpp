// Progressive JPEGs decoded on several threads, the rows after every scan,
// beside libvips' decode of the same file: the same bytes; and the same
// errors as the general decode's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <vips/vips8>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "imaging/decode.h"
#include "imaging/jpeg/progressive_rows.h"
#include "imaging/jpeg/scan_split.h"
#include "platform/base/paths.h"
#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "support/libjpeg_fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::photo_like;
using testing::scan_starts;

using Scans = std::vector<jpeg_scan_info>;

// Every component's DC apart, spectral selection alone.
const Scans dc_apart{{1, {0}, 0, 0, 0, 0},  {1, {1}, 0, 0, 0, 0},  {1, {2}, 0, 0, 0, 0},
                     {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
// Chroma before luma, and the DC's refinement last: the file ends with an
// interleaved scan.
const Scans dc_refined_last{{3, {0, 1, 2}, 0, 0, 0, 1}, {1, {2}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0},
                            {1, {0}, 1, 9, 0, 0},        {1, {0}, 10, 63, 0, 0}, {3, {0, 1, 2}, 0, 0, 1, 0}};
// The luma's higher band last in the file, a first scan and not a
// refinement.
const Scans luma_detail_last{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 5, 0, 0}, {1, {1}, 1, 63, 0, 0},
                             {1, {2}, 1, 63, 0, 0},       {1, {0}, 6, 63, 0, 0}};
// The luma's AC in two bits, then, spliced in from the second script, all
// of it first-scanned again, which libjpeg takes as the coefficients' values.
const Scans luma_refined_then_chroma{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0},
                                     {1, {1}, 1, 63, 0, 0},       {1, {2}, 1, 63, 0, 0}};
const Scans luma_whole_then_chroma{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0},
                                   {1, {2}, 1, 63, 0, 0}};
// Grey: the DC, then all of the AC at once.
const Scans grey_one_band{{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
// The luma's AC in seven bits: six refinements, each a stream of its own.
const Scans luma_in_seven_bits{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0},
                               {1, {0}, 1, 63, 0, 6},       {1, {0}, 1, 63, 6, 5}, {1, {0}, 1, 63, 5, 4},
                               {1, {0}, 1, 63, 4, 3},       {1, {0}, 1, 63, 3, 2}, {1, {0}, 1, 63, 2, 1},
                               {1, {0}, 1, 63, 1, 0}};
// The luma's lowest bit never sent: libjpeg smooths the blocks.
const Scans luma_unrefined{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {1}, 1, 63, 0, 0},
                           {1, {2}, 1, 63, 0, 0}};

struct Fixture {
    int w, h;
    testing::ProgressiveJpeg how;
};

std::string progressive_jpeg(const Fixture& f) { return testing::progressive_jpeg(photo_like(f.w, f.h), f.how); }

std::span<const uint8_t> span_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// What decode_into gave and told: the rows as they were when told, so that
// a row changed after it was told shows.
struct Banded {
    Image pixels, as_told;
    std::vector<int> calls;
    std::string error;
    bool told_here = true;  // every call on the calling thread: our own decode, not libvips' threads
};

Banded decode_in_bands(const fs::path& file, Size size) {
    Banded out{Image(size.width, size.height), Image(size.width, size.height), {}, {}};
    const std::thread::id here = std::this_thread::get_id();
    try {
        EXPECT_TRUE(decode_into(file, out.pixels, [&](int rows) {
            out.told_here = out.told_here && std::this_thread::get_id() == here;
            const int from = out.calls.empty() ? 0 : out.calls.back();
            if (rows > from) std::memcpy(out.as_told.row(from), out.pixels.row(from), out.pixels.stride() * size_t(rows - from));
            out.calls.push_back(rows);
        }));
    } catch (const std::runtime_error& e) {
        out.error = e.what();
    }
    return out;
}

std::string load_error(const fs::path& file) {
    try {
        load_image(file);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// Rows told rise and end at the height, each as libvips decodes it; told
// by our own decode (on the calling thread) or by libvips' threads, as
// `own` says.
void expect_same_as_libvips(const fs::path& file, const std::string& name, bool own) {
    const Image want = load_image(file);
    const Banded got = decode_in_bands(file, {want.width(), want.height()});
    ASSERT_EQ(got.error, "") << name;
    EXPECT_TRUE(testing::same_pixels(got.pixels, want)) << name;
    EXPECT_TRUE(testing::same_pixels(got.as_told, want)) << name;
    ASSERT_FALSE(got.calls.empty()) << name;
    for (size_t i = 1; i < got.calls.size(); ++i) EXPECT_LT(got.calls[i - 1], got.calls[i]) << name;
    EXPECT_EQ(got.calls.back(), want.height()) << name;
    EXPECT_EQ(got.told_here, own) << name << (own ? ": not our own decode" : ": not libvips'");
}

TEST(ProgressiveRows, TheSameBytesAsLibvipsDecodes) {
    struct Case {
        const char* name;
        Fixture fixture;
        int streams;  // read apart from each other: the main one and those of jpeg::ScanSplit's others with scans
    };
    const Case cases[] = {
        // libjpeg's own script (the DC in one scan, successive
        // approximation) is what most encoders write. libjpeg writes each
        // scan's Huffman tables just before it: tables between scans.
        {"4:2:0, libjpeg's script", {640, 480, {}}, 6},
        {"4:2:0, cut blocks", {803, 597, {}}, 6},
        {"4:2:2", {333, 250, {.luma_v = 1}}, 6},
        {"4:4:4", {250, 333, {.luma_h = 1, .luma_v = 1}}, 6},
        {"dc apart", {400, 300, {.scans = dc_apart}}, 3},
        {"dc refined last", {401, 299, {.scans = dc_refined_last}}, 4},
        {"luma detail last", {402, 298, {.scans = luma_detail_last}}, 4},
        {"restart intervals", {500, 370, {.restart_rows = 1}}, 6},
        {"grey", {321, 241, {.grey = true, .luma_h = 1, .luma_v = 1}}, 5},
        {"one block", {5, 3, {}}, 6},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "p.jpg";
        const std::string bytes = progressive_jpeg(c.fixture);
        write_bytes(file, bytes);
        const std::optional<jpeg::ScanSplit> split = jpeg::split_scans(span_of(bytes));
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(1 + !split->chroma.empty() + !split->luma_low.empty() + !split->luma_detail.empty() +
                      int(split->luma_refinements.size()),
                  c.streams)
            << c.name;
        Image direct(c.fixture.w, c.fixture.h);
        int last = 0;
        const jpeg::RowsDecoded rows = jpeg::decode_progressive_rows(span_of(bytes), direct, [&](int r) { last = r; });
        EXPECT_TRUE(rows.complete) << c.name;  // the fast way, not libvips
        EXPECT_EQ(last, c.fixture.h) << c.name;
        EXPECT_TRUE(testing::same_pixels(direct, load_image(file))) << c.name;
        expect_same_as_libvips(file, c.name, true);
    }
}

#ifndef _WIN32
// Where no thread can be started (a process limit), the calling thread
// reads every stream itself: the same bytes, not a failure.
TEST(ProgressiveRows, WithoutThreadsTheCallingThreadDecodes) {
    const std::string bytes = progressive_jpeg({333, 250, {.scans = luma_in_seven_bits}});
    ASSERT_EQ(jpeg::split_scans(span_of(bytes))->luma_refinements.size(), 6u);
    Image want(333, 250);
    ASSERT_TRUE(jpeg::decode_progressive_rows(span_of(bytes), want, [](int) {}).complete);
    enum Outcome { same = 0, differs = 1, not_limited = 2 };
    const pid_t child = fork();
    if (child == 0) {
        // The limit holds for no process of root's: the child becomes nobody.
        const rlimit none{0, 0};
        if ((geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) || setrlimit(RLIMIT_NPROC, &none) != 0) _exit(not_limited);
        try {
            std::thread([] {}).join();
            _exit(not_limited);
        } catch (const std::system_error&) {
        }
        Image got(333, 250);
        const bool complete = jpeg::decode_progressive_rows(span_of(bytes), got, [](int) {}).complete;
        _exit(complete && testing::same_pixels(got, want) ? same : differs);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == not_limited) GTEST_SKIP() << "threads could not be limited here";
    EXPECT_EQ(WEXITSTATUS(status), same);
}
#endif

// Bytes read for the decode alone are given back before the rows come; the
// decode must not give back what it has still to read.
TEST(ProgressiveRows, FileBytesLetGoOnceRead) {
    const std::string bytes = progressive_jpeg({640, 480, {}});
    Image kept(640, 480), let_go(640, 480);
    ASSERT_TRUE(jpeg::decode_progressive_rows(span_of(bytes), kept, [](int) {}).complete);
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    ASSERT_TRUE(jpeg::decode_progressive_rows(file, let_go, [](int) {}, jpeg::FileBytes::let_go).complete);
    EXPECT_TRUE(testing::same_pixels(let_go, kept));
#ifdef __linux__
    const size_t page = 4096, first = (page - reinterpret_cast<uintptr_t>(file.data()) % page) % page;
    ASSERT_LT(first + page, file.size() / 2);
    EXPECT_TRUE(std::all_of(file.begin() + long(first), file.begin() + long(first + page), [](uint8_t b) { return b == 0; }));
#endif
}

// Files the split does not take go to libvips as before, with the same
// result; so does a file with a colour profile, which libvips applies.
TEST(ProgressiveRows, OtherFilesAreLibvipsOwn) {
    TempDir dir;
    const fs::path file = dir.path() / "p.jpg";
    const Image img = photo_like(320, 240);
    struct Case {
        const char* name;
        std::function<void()> write;
        bool split;
    };
    const Case cases[] = {
        {"baseline", [&] { testing::rgb_of(testing::vips_view(img)).jpegsave(platform::utf8_of(file).c_str()); }, false},
        {"luma unrefined (smoothed)", [&] { write_bytes(file, progressive_jpeg({320, 240, {.scans = luma_unrefined}})); }, false},
        {"luma sent first again", [&] {
             // Each scan with the Huffman tables libjpeg writes before it.
             const auto tables_of = [](const std::string& jpeg, size_t scan) { return jpeg.rfind("\xFF\xC4", scan_starts(jpeg)[scan]); };
             std::string bytes = progressive_jpeg({320, 240, {.scans = luma_refined_then_chroma}});
             const std::string again = progressive_jpeg({320, 240, {.scans = luma_whole_then_chroma}});
             bytes.insert(tables_of(bytes, 3), again.substr(tables_of(again, 1), tables_of(again, 2) - tables_of(again, 1)));
             write_bytes(file, bytes);
         }, false},
        {"colour profile", [&] {
             testing::rgb_of(testing::vips_view(img)).icc_transform("p3").jpegsave(
                 platform::utf8_of(file).c_str(), vips::VImage::option()->set("interlace", true));
         }, true},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(jpeg::split_scans(span_of(read_bytes(file))).has_value(), c.split) << c.name;
        expect_same_as_libvips(file, c.name, false);
    }
}

// A fault anywhere is refused, by our own decode and by the general one
// alike, also where libjpeg only warns and libvips would take its guess:
// the same message either way. Every scan and the markers to EOI are read
// before the first row, so no row is told before a fault.
TEST(ProgressiveRows, FaultsAreRefusedBeforeAnyRow) {
    TempDir dir;
    const fs::path file = dir.path() / "p.jpg";
    const std::string whole = progressive_jpeg({640, 480, {}});
    const std::vector<size_t> scans = scan_starts(whole);
    ASSERT_EQ(scans.size(), 10u);
    const size_t last = scans[9], eoi = whole.size() - 2;
    // The data of a scan that stops short in the middle; the markers after it stay.
    const auto stopped_short = [&](size_t scan, size_t end) {
        return whole.substr(0, (scan + end) / 2) + whole.substr(end);
    };
    const auto with_broken_table_at_end = [](const std::string& bytes) {
        return bytes.substr(0, bytes.size() - 2) + std::string("\xFF\xC4\x00\x03\x00", 5) + bytes.substr(bytes.size() - 2);
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in a chroma scan", whole.substr(0, (scans[2] + scans[3]) / 2)},
        {"cut in the last scan", whole.substr(0, (last + eoi) / 2)},
        {"no EOI", whole.substr(0, eoi)},
        {"a chroma scan stops short", stopped_short(scans[2], scans[3])},
        {"the luma detail scan stops short", stopped_short(scans[4], scans[5])},
        {"the first refinement stops short", stopped_short(scans[5], scans[6])},
        {"the last scan stops short", stopped_short(last, eoi)},
        {"a broken table at the end", with_broken_table_at_end(whole)},
        {"a broken table at the end, grey", with_broken_table_at_end(progressive_jpeg({640, 480, {.grey = true, .luma_h = 1, .luma_v = 1, .scans = grey_one_band}}))},
    };
    for (const Case& c : cases) {
        write_bytes(file, c.bytes);
        Image direct(640, 480);
        const jpeg::RowsDecoded rows = jpeg::decode_progressive_rows(span_of(c.bytes), direct, [](int) {});
        EXPECT_FALSE(rows.complete) << c.name;
        EXPECT_EQ(rows.told, 0) << c.name;
        const std::string error = load_error(file);
        EXPECT_NE(error, "") << c.name;
        const Banded banded = decode_in_bands(file, {640, 480});
        EXPECT_EQ(banded.error, error) << c.name;
        EXPECT_TRUE(banded.calls.empty()) << c.name;
    }
}

}  // namespace
}  // namespace orvane
