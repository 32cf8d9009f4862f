#include "job/job.h"

#include <chrono>
#include <cstdio>

#include "imaging/png/writer.h"
#include "watermark/apply.h"
#include "platform/base/error_text.h"
#include "platform/base/paths.h"
#include "platform/base/temp_file.h"
#include "settings/behaviour_view.h"
#include "settings/config_values.h"
#include "settings/keys.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// Saves under the first free name; a name taken by someone else between the
// check and the save moves on to the next number instead of overwriting.
fs::path save_unique(const Image& img, const fs::path& dir, const fs::path& dropped) {
    for (;;) {
        const fs::path out = unique_output_path(dir, dropped);
        try {
            save_png(img, out, /*overwrite=*/false);
            return out;
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::file_exists) throw;
        }
    }
}

}  // namespace

fs::path unique_output_path(const fs::path& dir, const fs::path& dropped) {
    const std::string stem = platform::utf8_of(dropped.stem());
    fs::path out = dir / platform::path_from_utf8(stem + "_wm.png");
    std::error_code ec;
    for (unsigned n = 1; fs::exists(fs::symlink_status(out, ec)); ++n)
        out = dir / platform::path_from_utf8(stem + "_wm_" + std::to_string(n) + ".png");
    return out;
}

void remove_stale_temporaries(const Config& cfg, const Clock& clock) {
    const FilingSettings filing = read_filing_settings(cfg);
    for (const std::string& folder : {read_output_dir(cfg), filing.enabled ? trim(filing.dir) : ""})
        if (!folder.empty()) platform::remove_stale_temporaries(platform::path_from_utf8(expand_path_placeholders(folder, clock)));
}

JobOutcome run_job(JobSource base_src, const Config& cfg_this, const fs::path& dropped, const Clock& clock) {
    const auto t0 = std::chrono::steady_clock::now();
    remove_stale_temporaries(cfg_this, clock);
    JobOutcome outcome;
    try {
        outcome.result = std::visit([&](auto& src) { return apply_watermark(std::move(src), cfg_this); }, base_src);
        const fs::path dir = platform::path_from_utf8(expand_path_placeholders(required_string(cfg_this, key::OUTPUT_DIR), clock));
        std::error_code ec;
        if (!dir.empty()) fs::create_directories(dir, ec);  // empty names the working folder
        if (ec) throw platform::FileError(ec, "出力フォルダを作れません \"" + platform::utf8_of(dir) + "\"");
        outcome.out_path = save_unique(outcome.result, dir, dropped);
    } catch (const std::exception& e) {
        JobOutcome failed;
        failed.error = e.what();
        return failed;
    }
    outcome.moved_to = file_original(cfg_this, dropped, clock);
    outcome.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    outcome.ok = true;
    return outcome;
}

std::string completion_text(const JobOutcome& outcome) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", outcome.elapsed);
    return "完了: " + platform::utf8_of(outcome.out_path.filename()) + " (" + elapsed + "s)";
}

std::string filing_part(const MovedTo& moved_to) {
    if (const auto* path = std::get_if<fs::path>(&moved_to)) return "原本→" + platform::utf8_of(path->filename());
    if (const auto* err = std::get_if<FilingError>(&moved_to)) return "原本移動失敗: " + err->message;
    return "";
}

}  // namespace orvane
