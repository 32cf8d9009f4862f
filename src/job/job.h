#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "imaging/image.h"
#include "platform/base/temp_file.h"
#include "settings/config.h"
#include "job/filing.h"
#include "job/x_copy.h"
#include "x/x_rules.h"
#include "watermark/apply.h"

namespace orvane {

// What a job composites: the dropped file, or the image the crop dialog made.
using JobSource = std::variant<std::filesystem::path, Image>;

// The one message a finished job hands back.
struct JobOutcome {
    bool ok = false;
    Image result;                     // the composited image, when ok and kept
    std::string error;                // the failure text, when not ok
    std::filesystem::path out_path;   // the saved PNG, when ok
    double elapsed = 0;               // seconds from start to the end of the filing
    MovedTo moved_to;                 // what became of the original
    uint64_t out_bytes = 0;           // the saved PNG's size
    x::Verdict x_verdict;             // what X does with the saved PNG
    std::optional<XCopy> x_copy;      // the copy for X, when switched on
    std::string x_copy_error;         // why that copy could not be made
};

// `<stem>_wm.png` in `dir`, or `<stem>_wm_<n>.png` with the first free n;
// other tags and extensions alike.
std::filesystem::path unique_output_path(const std::filesystem::path& dir, const std::filesystem::path& dropped,
                                         std::string_view tag = "_wm", std::string_view ext = ".png");

// Publishes the finished temporary file as the first free name of
// unique_output_path, never replacing a file, not even one that appears
// meanwhile. Throws naming the file when it cannot be renamed.
std::filesystem::path publish_unique(platform::TempFile& file, const std::filesystem::path& dir,
                                     const std::filesystem::path& dropped, std::string_view tag = "_wm",
                                     std::string_view ext = ".png");

// "保存できません "<file>"" with the system's reason.
[[noreturn]] void fail_to_save(std::error_code ec, const std::filesystem::path& file);

// Whether the outcome holds the composited image. A caller that only saves
// (the batch) says no, and the job then holds a few bands of the picture at
// a time instead of all of it, unless it needs it for the X copy.
enum class KeepResult { yes, no };

// Composites the ordered watermark, saves under a unique name in the output
// folder the settings name and files the original as they say. Never
// throws: a failure becomes the outcome's error.
JobOutcome run_job(JobSource base_src, const Config& settings, const WatermarkOrder& order,
                   const std::filesystem::path& dropped, const Clock& clock = system_clock,
                   KeepResult keep = KeepResult::yes);
// The same with the watermark the settings order.
JobOutcome run_job(JobSource base_src, const Config& settings, const std::filesystem::path& dropped,
                   const Clock& clock = system_clock, KeepResult keep = KeepResult::yes);

// Removes the temporary files that killed runs of the program left in the
// folders a job writes to: the output folder and, when filing is on, the
// archive folder, both as they expand now. Never throws.
void remove_stale_temporaries(const Config& cfg, const Clock& clock = system_clock);

// "完了: {file} ({elapsed}s)" for a finished job.
std::string completion_text(const JobOutcome& outcome);
// "X: そのまま", "X: 再圧縮 (36.8 MB)" or "X: 投稿不可" for the saved PNG.
std::string x_verdict_part(const JobOutcome& outcome);
// "X用: photo_x.jpg 3.2 MB" (with "(品質 75)" for a JPEG below quality 80),
// "X用: そのまま (_wm.png)" when X keeps the saved PNG, which the copy would
// repeat, or why the copy failed; empty without a copy.
std::string x_copy_part(const JobOutcome& outcome);
// The status part for the filing, empty when nothing was moved.
std::string filing_part(const MovedTo& moved_to);

}  // namespace orvane
