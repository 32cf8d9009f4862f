// Watermarks a photograph the way a job does and saves it as PNG:
//   orvane_compose [--repeat N] [--size PCT] [--position LABEL] [--keep yes] [--x-copy yes] PHOTO LOGO OUT.png
// 20 % logo (or PCT) with a 3 % white outline, turned 30 degrees, opacity
// 70, bottom right (or at LABEL; タイル tiles it with the default grid and
// says how many tiles). The job is the app's: the PNG is saved while the
// photograph still decodes, into OUT.png's folder, then renamed to OUT.png.
// Prints each job's time to standard error; with --repeat, the job runs
// once more than N and the median of the last N whole jobs in milliseconds
// goes to standard output (a job in a running app, beside
// peer_compose.py --repeat). Without --keep the finished rows are let go
// once saved, as the batch does; the window keeps the picture for the
// clipboard (--keep yes). --x-copy yes also makes the X-ready copy (which
// is then removed after each job).
//
// Saving while decoding, before and after (2 cores; the 17.9 MP photograph,
// progressive and baseline JPEG; the same PNG bytes before and after):
//   cold, `hyperfine -N --warmup 1 -r 3` of this beside the build before
//   (commit dc566b5) and `python3 bench/peer_compose.py`, one run:
//     progressive  1.476 s -> 1.225 s (Pillow 9.78 s: 6.6x -> 8.0x)
//     baseline     1.068 s -> 0.970 s (Pillow 9.06 s: 8.5x -> 9.3x)
//   peak RSS, `/usr/bin/time -f %M` (before: the picture was decoded whole,
//   then saved):
//     progressive  198 MB -> 192 MB (rows let go), 240 MB (kept)
//     baseline     148 MB -> 121 MB (rows let go), 169 MB (kept)
// On two cores the job is bound by its CPU time (decoding ~0.2 s, the PNG's
// filtering and deflate ~0.85 s), so overlapping them gains little; and a
// progressive JPEG yields its first row only once all its scans are
// decoded (~0.55 s of libjpeg's single thread), so nothing can be saved
// before that. Kept, the rows coexist with libjpeg's coefficient buffer
// (~54 MB for this photograph) while they are saved: that is the 240 MB.
//
// Progressive JPEGs by our own driving of libjpeg, before and after (the
// chroma detail's scans on a second thread, rows while the last scan is
// read: jpeg/progressive_rows.h). The 17.9 MP photograph (chroma scans 26 %
// of its bytes) and the 71.6 MP one (photo72_progressive.jpg, 7 %); the
// build before is commit b5674c6, only this target built, run in turn with
// this one under `nice -n -10` on a machine shared with other builds (load
// 1.7-2.8), the same PNG bytes (`cmp`):
//   warm, --repeat 5, three runs each:       median of the three
//     17.9 MP  1135 1151 1111 ms -> 849 962 1022 ms   1135 -> 962 ms
//     71.6 MP  2234 2215 2273 ms -> 2091 2024 2281 ms 2234 -> 2091 ms
//   warm, --repeat 1, ten runs each (71.6 MP: five): median (min)
//     17.9 MP  1112 (1014) -> 856 (809) ms
//     71.6 MP  2323 (2210) -> 2191 (2101) ms
//   cold, `hyperfine -N --warmup 1 -r 5`, mean (min):
//     17.9 MP  1.102 (1.051) -> 1.002 (0.883) s, CPU 1.53 -> 1.64 s
//     71.6 MP  2.433 (2.363) -> 2.270 (2.036) s, CPU 3.84 -> 3.84 s
//   peak RSS, `/usr/bin/time -f %M`, rows let go / kept:
//     17.9 MP  192 / 240 MB -> 190 / 241 MB
//     71.6 MP  431 / 686 MB -> 412 / 671 MB
//   baseline JPEG (untouched): 483 -> 492 ms, --repeat 1, median of five.
// The decode alone (decode_into, nothing done with the rows) of the 17.9 MP
// photograph: 0.63 s -> 0.48 s, its first rows at 0.57 s -> 0.30 s. The
// second thread costs ~0.1 s more CPU, and only helps where a core is free:
// on a loaded machine the gain shrinks to the overlap of the last scan with
// the PNG. The 71.6 MP photograph gains less: its chroma is little to split
// off, and its PNG, not its decode, bounds the job.
//
// One set of coefficients for both decoding threads, given back as the
// output passes them, and the file's bytes given back as they are read
// (jpeg/shared_coefficients.h), before and after (commit fc9c432, run in
// turn, the same PNG bytes):
//   peak RSS, `/usr/bin/time -f %M`, rows let go / kept (--keep yes), three
//   runs each, all within 6 MB:
//     17.9 MP  185 / 235 MB -> 149 / 153 MB
//     71.6 MP  402 / 655 MB -> 362 / 437 MB
//   warm, --repeat 5, three runs each: 823 916 789 -> 953 818 815 ms
//   (median 823 -> 818: unchanged within the noise)
//   cold beside Pillow, `hyperfine -N --warmup 1 -r 3`, one run:
//     0.892 s against 9.224 s: 10.3x
// Kept, the picture no longer sits beside the whole coefficient buffer: as
// its rows come, the blocks they were made from are given back.
//
// Then every AC scan but a last luma one read by our own decoder
// (jpeg/ac_scans.h) on four threads (the chroma, the luma's lowest band,
// its other first bands, then its refinements), and the PNG's parts joined
// where the built-in compressor says their final blocks lie
// (third_party/libdeflate) instead of reading each part through again.
// Against commit fc9c432, run in turn, the same PNG bytes:
//   cold, nine runs each, median (min):
//     17.9 MP  1.05 (0.86) -> 0.80 (0.71) s
//     71.6 MP  2.37 (2.19) -> 1.84 (1.69) s (five runs)
//   warm, --repeat 9, three runs each: 779 818 841 -> 674 694 734 ms
//   beside Pillow: cold `python3 bench/peer_compose.py` 9.251 s (hyperfine,
//   five runs) against the 0.80 s above, 11.6x (a hyperfine run of ours in
//   a slow spell of this machine: 0.905 s, 10.2x); warm 694 ms against
//   `peer_compose.py --repeat 3` 9012 ms, 13.0x.
//   peak RSS, rows let go / kept: 17.9 MP 151 / 158 MB, 71.6 MP 376 / 446 MB.
// This machine's first touches of memory are sometimes slow (a virtual
// machine whose host takes pages back), so single runs range by a fifth.
//
// Then every AC scan read by our own decoder, the file's last (the luma's
// last bit) too, which libjpeg read while making the rows; each luma
// refinement on a thread of its own right behind the scans it refines
// (jpeg/scans_passed.h); refinements that find nonzero coefficients by a
// mask; libvips started without its optional modules (16 ms of every
// start); the file read without clearing its memory first. Against commit
// 4bcaf67, run in turn, the same PNG bytes (`cmp`, both photographs and the
// baseline one):
//   cold, nine runs each, median (min):
//     17.9 MP  0.76 (0.74) -> 0.65 (0.61) s
//     71.6 MP  1.79 (1.58) -> 1.45 (1.39) s (five runs)
//   warm, --repeat 9, three runs each: 761 709 694 -> 617 636 608 ms
//   beside Pillow: cold, `hyperfine -N --warmup 1 -r 5` of both, one run:
//     0.683 s (min 0.618) against 9.465 s: 13.9x; warm 617 ms against
//     `peer_compose.py --repeat 3` 9331 ms: 15.1x.
//   peak RSS, rows let go / kept, three runs each:
//     17.9 MP  151 / 153 MB -> 141 / 147 MB
//     71.6 MP  368 / 438 MB -> 363 / 433 MB
// In bench/run.sh's own lines (hyperfine -r 3 cold, --repeat 3 in a running
// process) beside Pillow, three runs over an hour: cold 13.97x, 12.2x,
// 15.3x; in a running process 13.3x (809 ms against 10779), 12.2x (765
// against 9341), 14.0x (687 against 9637). The same build's job in a
// running process ranges from about 610 to 810 ms over an hour on this
// machine, with Pillow's from 9.3 to 10.9 s.
// Then large blocks from 4 MB up kept for reuse (18711ef), so that the PNG
// encoder's part buffers are no longer fresh memory in every job: --repeat
// 7, 56 jobs each in turn, 619 -> 586 ms, peak 234 -> 210 MB. bench/run.sh's
// lines, five runs over twenty minutes: cold 14.2x, 12.5x, 12.2x, 15.0x,
// 14.3x; in a running process 16.2x (562 ms against 9125), 14.7x (631 /
// 9258), 14.9x (621 / 9263), 15.5x (589 / 9118), 15.1x (609 / 9168). The
// batch's peak on the photograph: 136 MB.
// The job is bound by its CPU time on two cores, of which the PNG's
// deflate (its bytes fixed) is now more than half.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "imaging/decode.h"
#include "job/job.h"
#include "imaging/vips_start.h"
#include "watermark/apply.h"
#include "watermark/geometry.h"
#include "watermark/tile_grid.h"
#include "settings/keys.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point& t) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 0;
    double size = 20;
    const char* position = "右下";
    orvane::KeepResult keep = orvane::KeepResult::no;  // as the batch; the window keeps it for the clipboard
    bool x_copy = false;
    const char* program = argv[0];
    for (; argc > 4 && std::strncmp(argv[1], "--", 2) == 0; argv += 2, argc -= 2) {
        if (std::strcmp(argv[1], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[2]));
        else if (std::strcmp(argv[1], "--size") == 0) size = std::atof(argv[2]);
        else if (std::strcmp(argv[1], "--position") == 0) position = argv[2];
        else if (std::strcmp(argv[1], "--keep") == 0) keep = std::strcmp(argv[2], "yes") == 0 ? orvane::KeepResult::yes : keep;
        else if (std::strcmp(argv[1], "--x-copy") == 0) x_copy = std::strcmp(argv[2], "yes") == 0;
        else argc = 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s [--repeat N] [--size PCT] [--position LABEL] [--keep yes] [--x-copy yes] PHOTO LOGO OUT.png\n", program);
        return 2;
    }
    if (!orvane::start_image_library(program)) return 1;
    namespace key = orvane::key;
    const orvane::Config cfg{{key::WM_TYPE, "image"},          {key::WATERMARK_PATH, argv[2]},
                             {key::POSITION, position},        {key::SIZE_PERCENT, size},
                             {key::OPACITY, 70.0},             {key::OUTLINE_ENABLED, true},
                             {key::OUTLINE_COLOR, "#ffffff"},  {key::OUTLINE_WIDTH_PCT, 3.0},
                             {key::WM_ROTATION_DEG, 30}};
    try {
        const orvane::Placement placement = orvane::read_placement(cfg, orvane::PlacementReader::Job);
        const orvane::WatermarkOrder order = orvane::read_watermark_order(cfg);
        const std::filesystem::path out_dir = std::filesystem::absolute(argv[3]).parent_path();
        const orvane::Config job_settings{
            {key::OUTPUT_DIR, out_dir.string()}, {key::MOVE_ORIGINAL_ENABLED, false}, {key::X_COPY_ENABLED, x_copy}};
        if (placement.anchor == orvane::Anchor::Tile) {
            const orvane::Image logo = orvane::load_watermark_file(argv[2]);
            const orvane::Size photo = orvane::image_file_size(argv[1]);
            const orvane::Size tile =
                orvane::prepared_size({logo.width(), logo.height()}, photo.width, size, placement.style);
            std::fprintf(stderr, "%zu tiles of %dx%d\n", orvane::tile_corners(placement, photo, tile).size(),
                         tile.width, tile.height);
        }
        std::vector<double> jobs;
        for (int i = 0; i <= repeat; ++i) {
            auto t = std::chrono::steady_clock::now();
            const orvane::JobOutcome done = orvane::run_job(std::filesystem::path(argv[1]), job_settings, order, argv[1],
                                                                   orvane::system_clock, keep);
            const double job = ms_since(t);
            if (!done.ok) throw std::runtime_error(done.error);
            std::filesystem::rename(done.out_path, argv[3]);
            if (done.x_copy) std::filesystem::remove(done.x_copy->path);
            std::fprintf(stderr, "job %.0f ms\n", job);
            if (i > 0) jobs.push_back(job);
        }
        if (repeat) {
            std::sort(jobs.begin(), jobs.end());
            std::printf("%.0f\n", jobs[jobs.size() / 2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
