#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/byte_blocks.h"
#include "imaging/color.h"
#include "imaging/image.h"

namespace orvane {

// What the copy's transparent parts become: laid on `colour` (a JPEG has no
// transparency; X shows a PNG's on black or white by its theme), or, in a
// PNG copy with `png_transparent`, kept.
struct XCopyBackground {
    Rgb colour{255, 255, 255};
    bool png_transparent = false;
};

// What was made for posting to X.
enum class XCopyKind {
    png,
    jpeg,
    result,  // X keeps the result's PNG as it is, which a copy would repeat byte for byte: none is written
};

// The copy of a result made for posting to X.
struct XCopy {
    XCopyKind kind = XCopyKind::png;
    std::filesystem::path path;  // none for XCopyKind::result
    uint64_t bytes = 0;          // for XCopyKind::result, the result's PNG's
    int quality = 0;             // a JPEG's
    Image pixels;  // a PNG copy's pixels when they are not the result's own (scaled down, or laid on the colour); else empty
};

// What is made of the copy while the result is: its JPEG at one quality
// (90, with the standard tables), its picture (the result scaled to X's
// long side; empty when the result is that picture), whether that has at
// most X's palette colours (as a PNG copy would have them), and whether it
// is opaque.
struct XCopyDraft {
    ByteBlocks jpeg;
    bool few_colours = false;
    bool opaque = true;
    Image scaled;
};

// Whether a start may give the result's rows back once it has read them.
enum class ResultRows { kept, let_go };

// The draft made while the result is: from the result's rows as they
// become final, a band at a time on a thread of its own, so that a
// photograph's copy is mostly made by the time its result is.
//
// A scaled picture is kept whole in the draft (a photograph's is a
// fraction of the result), so that the copy is made without reading the
// result again. With ResultRows::let_go, for a caller that does not keep
// the result, the result's rows are then let go as soon as it has read
// them (they read as zeros): their pages become the scaled picture's rows
// made next, or go back to the system (PageHandover). The caller lends it
// the pages for that.
class XCopyStart {
public:
    explicit XCopyStart(XCopyBackground background, ResultRows rows = ResultRows::kept);
    ~XCopyStart();  // stops the thread and waits for it
    XCopyStart(const XCopyStart&) = delete;
    XCopyStart& operator=(const XCopyStart&) = delete;

    // Rows [0, rows) of `result` are final. Every call names the same
    // image, which stays where it is, those rows unchanged, until finish()
    // returns or this start is destroyed.
    void rows_final(const Image& result, int rows);
    // The draft, once every row was told final; passes on what failed.
    XCopyDraft finish();

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

// Saves the X-ready copy of `result` in `dir` as `<stem>_x.png` or
// `<stem>_x.jpg` (`<stem>_x_<n>` when taken), never replacing a file:
// scaled down (Lanczos) to X's kept long side; an exact indexed PNG when it
// has few enough colours, a true-colour PNG when X keeps that one (RGB when
// opaque), otherwise a JPEG at the highest quality from 95 down, in steps of
// 1, that stays within X's byte limit. Transparent parts are laid on the
// background's colour unless a PNG copy keeps them. Where the copy would be
// the result's own PNG, byte for byte, and X keeps that, nothing is written
// (XCopyKind::result). `saved_bytes` gives the size of the full result's PNG,
// waiting for it if need be (it may be saved meanwhile): it tells whether a
// true-colour PNG can fit at all before one is made. The draft comes from
// `start` when given, which was told of this result's rows; a scaled copy
// then reads none of them again. Throws naming the file when it cannot be
// saved.
XCopy save_x_copy(const Image& result, const std::function<uint64_t()>& saved_bytes, const std::filesystem::path& dir,
                  const std::filesystem::path& dropped, XCopyBackground background, XCopyStart* start = nullptr);

}  // namespace orvane
