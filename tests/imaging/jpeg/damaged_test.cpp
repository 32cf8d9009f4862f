// JPEG files damaged on purpose: refused by every decode, baseline and
// progressive alike, with a Japanese reason and libjpeg's words after it;
// and the stray bytes before a marker that leave the picture whole,
// accepted.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "platform/base/paths.h"
#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "support/libjpeg_fixtures.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::scan_starts;

// Sound files are encoded from one photo-like picture of this size, then damaged by editing their
// bytes. The helpers take the offset of a scan's SOS marker, as scan_starts gives it, and find the
// scan's data from there. They expect an undamaged file, since they walk its markers. One test
// writes each damaged file to disk and compares the error of four ways to decode it; the other
// compares the pixels of a file with stray bytes to those of the same file without them.
constexpr int W = 320, H = 240;

std::string jpeg(const testing::ProgressiveJpeg& how) { return testing::progressive_jpeg(testing::photo_like(W, H), how); }

// Plain char may be signed, and 0xFF would then read as -1 and match no marker.
uint8_t byte(const std::string& s, size_t at) { return uint8_t(s[at]); }

// Where a scan's entropy-coded data starts, after the SOS segment at `sos`.
size_t data_start(const std::string& f, size_t sos) { return sos + 2 + (size_t(byte(f, sos + 2)) << 8 | byte(f, sos + 3)); }

// Where it ends: at the first marker but a restart.
size_t data_end(const std::string& f, size_t sos) {
    // 0xFF 0x00 is a stuffed data byte and 0xD0 to 0xD7 are restarts, so both are stepped over.
    // The loop has no check for the end of the string: some marker, EOI at the latest, must follow
    // the scan.
    size_t at = data_start(f, sos);
    while (!(byte(f, at) == 0xFF && byte(f, at + 1) != 0 && (byte(f, at + 1) < 0xD0 || byte(f, at + 1) > 0xD7))) ++at;
    return at;
}

// The restart markers in a scan's data, in order.
std::vector<size_t> restarts(const std::string& f, size_t sos) {
    std::vector<size_t> at;
    for (size_t i = data_start(f, sos); i < data_end(f, sos); ++i)
        if (byte(f, i) == 0xFF && byte(f, i + 1) >= 0xD0 && byte(f, i + 1) <= 0xD7) at.push_back(i);
    return at;
}

std::string cut_in_scan(const std::string& f, size_t sos) { return f.substr(0, (data_start(f, sos) + data_end(f, sos)) / 2); }

// Bits flipped in a stretch of a scan's data, none turned into a marker.
std::string flipped(std::string f, size_t sos, size_t length) {
    // Starting in the middle leaves good data before the fault; the scan needs at least `length`
    // bytes after that point.
    const size_t from = (data_start(f, sos) + data_end(f, sos)) / 2;
    // A 0xFF and the byte after it stay as they are, which keeps stuffed bytes and restarts
    // intact. 0xA5 stays too, as 0xA5 ^ 0x5A is 0xFF and would start a marker. The file keeps its
    // length.
    for (size_t i = from; i < from + length; ++i)
        if (byte(f, i) != 0xFF && byte(f, i - 1) != 0xFF && (byte(f, i) ^ 0x5A) != 0xFF) f[i] = char(byte(f, i) ^ 0x5A);
    return f;
}

std::string renumbered_restart(std::string f, size_t sos) {
    // The scan must have at least four restarts, so only files encoded with restart_rows are
    // passed in.
    const size_t at = restarts(f, sos)[3];
    // Restarts count from 0 in each scan, modulo 8, so the fourth is RST3: 0xD3 becomes 0xD0 + (3
    // + 3) % 8 = 0xD6, still a restart but out of turn.
    f[at + 1] = char(0xD0 + (byte(f, at + 1) - 0xD0 + 3) % 8);
    return f;
}

// Both bytes of RST3 go, so the next restart the decoder meets is RST4.
std::string missing_restart(std::string f, size_t sos) { return f.erase(restarts(f, sos)[3], 2); }

std::string stray_before_restart(std::string f, size_t sos) { return f.insert(restarts(f, sos)[3], "\x12\x34\x56", 3); }

std::string stray_before_eoi(std::string f) { return f.insert(f.size() - 2, "\x12\x34\x56", 3); }

// Stray bytes after the first segment but the SOI, before the next one.
std::string stray_between_segments(std::string f) {
    // The SOI takes bytes 0 and 1, the segment's marker 2 and 3, and its length, which counts its
    // own two bytes, starts at 4. A length of 16 puts the next segment at 20.
    return f.insert(4 + (size_t(byte(f, 4)) << 8 | byte(f, 5)), "\x12\x34\x56", 3);
}

std::string scan_repeated(const std::string& f, size_t scan) {
    const size_t sos = scan_starts(f)[scan], end = data_end(f, sos);
    // The copy runs from the SOS to the end of the data. Huffman tables written before the SOS are
    // not copied, but stay in force.
    return f.substr(0, end) + f.substr(sos, end - sos) + f.substr(end);
}

std::string scan_dropped(const std::string& f, size_t scan) {
    const size_t sos = scan_starts(f)[scan];
    return f.substr(0, sos) + f.substr(data_end(f, sos));
}

// The frame's height raised by 64 rows that no scan holds data for.
std::string taller_frame(std::string f) {
    // SOF0 marks a baseline frame, SOF2 a progressive one.
    const size_t sof = f.find("\xFF\xC0") != std::string::npos ? f.find("\xFF\xC0") : f.find("\xFF\xC2");
    // The height follows the marker (2 bytes), the length (2) and the precision (1), high byte
    // first: 240 + 64 = 304 is stored as 0x01 0x30.
    const int height = (byte(f, sof + 5) << 8 | byte(f, sof + 6)) + 64;
    f[sof + 5] = char(height >> 8);
    f[sof + 6] = char(height & 0xFF);
    return f;
}

struct Fault {
    const char* name;
    std::string bytes;
    const char* reason;  // Japanese
    const char* detail;  // libjpeg's
};

std::vector<Fault> faults() {
    const std::string baseline = jpeg({.baseline = true}), restarted = jpeg({.restart_rows = 1, .baseline = true});
    const std::string progressive = jpeg({}), progressive_restarted = jpeg({.restart_rows = 1});
    const std::vector<size_t> b = scan_starts(baseline), r = scan_starts(restarted);
    const std::vector<size_t> p = scan_starts(progressive), pr = scan_starts(progressive_restarted);
    // "The JPEG's data is broken", as against "is cut off partway" below, which is for files that
    // end too soon. Data that runs out while markers still follow counts as broken.
    const char* broken = "JPEG のデータが壊れています";
    const char* cut = "JPEG のデータが途中で切れています";
    // libjpeg's simple script, luma 4:2:0: the luma's first refinement is
    // scan 5, the last scan (9) refines it once more.
    return {
        {"baseline cut in its scan", cut_in_scan(baseline, b[0]), cut, "Premature end of JPEG file"},
        {"progressive cut in a scan", cut_in_scan(progressive, p[4]), cut, "Premature end of JPEG file"},
        {"baseline without EOI", baseline.substr(0, baseline.size() - 2), cut, "Premature end of JPEG file"},
        {"baseline bits flipped", flipped(baseline, b[0], 24), broken, "Corrupt JPEG data"},
        {"progressive bits flipped in the DC", flipped(progressive, p[0], 24), broken, "Corrupt JPEG data"},
        {"progressive bits flipped in a luma scan", flipped(progressive, p[1], 24), broken, "Corrupt JPEG data"},
        {"baseline restart renumbered", renumbered_restart(restarted, r[0]), broken, "instead of RST"},
        {"progressive restart renumbered", renumbered_restart(progressive_restarted, pr[5]), broken, "instead of RST"},
        {"baseline restart missing", missing_restart(restarted, r[0]), broken, "instead of RST"},
        {"progressive restart missing", missing_restart(progressive_restarted, pr[1]), broken, "instead of RST"},
        {"progressive scan repeated", scan_repeated(progressive, 5), broken, "Inconsistent progression"},
        {"progressive scan dropped", scan_dropped(progressive, 5), broken, "Inconsistent progression"},
        {"baseline frame taller than its data", taller_frame(baseline), broken, "premature end of data segment"},
        {"progressive frame taller than its data", taller_frame(progressive), broken, "premature end of data segment"},
    };
}

// Empty when nothing was thrown, which then fails both checks on the message. An exception of
// another type is not caught here.
std::string error_of(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(DamagedJpeg, IsRefusedWithAReasonByEveryDecode) {
    TempDir dir;
    const fs::path file = dir / "damaged.jpg";
    const std::string named = "画像を読めません \"" + platform::utf8_of(file) + "\": ";
    for (const Fault& f : faults()) {
        write_bytes(file, f.bytes);
        // This must succeed on damaged files too, or the test ends here. The taller frames give
        // 320 x 304, and `into` is made to match.
        const Size size = image_file_size(file);  // the header's, a frame too tall included
        Image into(size.width, size.height);
        const std::string errors[] = {
            error_of([&] { load_image(file); }),
            error_of([&] { EncodedImage(file).decode(); }),
            error_of([&] { EncodedImage(file).decode_reduced(4); }),
            error_of([&] { decode_into(file, into, [](int) {}); }),
        };
        for (const std::string& error : errors) {
            // The " (" pins the end of the reason, so a longer one does not pass; libjpeg's words
            // may stand anywhere in the message.
            EXPECT_TRUE(error.starts_with(named + f.reason + " (")) << f.name << ": " << error;
            EXPECT_NE(error.find(f.detail), std::string::npos) << f.name << ": " << error;
        }
    }
}

// Bytes before a marker that no segment holds: libjpeg reads every block
// before them, and the picture is the file's without them.
TEST(DamagedJpeg, StrayBytesBeforeAMarkerLeaveThePictureWhole) {
    const std::string baseline = jpeg({.baseline = true}), restarted = jpeg({.restart_rows = 1, .baseline = true});
    const std::string progressive = jpeg({}), progressive_restarted = jpeg({.restart_rows = 1});
    struct Stray {
        const char* name;
        std::string intact, with_stray;
    };
    const Stray cases[] = {
        {"baseline before EOI", baseline, stray_before_eoi(baseline)},
        {"baseline before a restart", restarted, stray_before_restart(restarted, scan_starts(restarted)[0])},
        {"baseline between segments", baseline, stray_between_segments(baseline)},
        {"progressive before EOI", progressive, stray_before_eoi(progressive)},
        {"progressive before a restart in the DC", progressive_restarted,
         stray_before_restart(progressive_restarted, scan_starts(progressive_restarted)[0])},
        {"progressive before a restart in a luma scan", progressive_restarted,
         stray_before_restart(progressive_restarted, scan_starts(progressive_restarted)[1])},
    };
    TempDir dir;
    for (const Stray& c : cases) {
        write_bytes(dir / "intact.jpg", c.intact);
        write_bytes(dir / "stray.jpg", c.with_stray);
        const Image want = load_image(dir / "intact.jpg");
        EXPECT_TRUE(testing::same_pixels(load_image(dir / "stray.jpg"), want)) << c.name;
        Image banded(W, H);
        // Stays 0 if no rows are ever told, so the check against H also catches a callback that is
        // not called.
        int last = 0;
        ASSERT_TRUE(decode_into(dir / "stray.jpg", banded, [&](int rows) { last = rows; })) << c.name;
        EXPECT_EQ(last, H) << c.name;
        EXPECT_TRUE(testing::same_pixels(banded, want)) << c.name;
        // Reduced pictures are compared with each other, as they have a size of their own and
        // cannot be held against `want`.
        EXPECT_TRUE(testing::same_pixels(EncodedImage(dir / "stray.jpg").decode_reduced(4),
                                         EncodedImage(dir / "intact.jpg").decode_reduced(4)))
            << c.name;
    }
}

}  // namespace
}  // namespace orvane
