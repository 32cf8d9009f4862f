#include "job/job.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <cstdio>

#include "imaging/color.h"
#include "imaging/png/indexed.h"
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

fs::path unique_output_path(const fs::path& dir, const fs::path& dropped, std::string_view tag, std::string_view ext) {
    const std::string stem = platform::utf8_of(dropped.stem()) + std::string(tag);
    fs::path out = dir / platform::path_from_utf8(stem + std::string(ext));
    std::error_code ec;
    for (unsigned n = 1; fs::exists(fs::symlink_status(out, ec)); ++n)
        out = dir / platform::path_from_utf8(stem + "_" + std::to_string(n) + std::string(ext));
    return out;
}

void remove_stale_temporaries(const Config& cfg, const Clock& clock) {
    const FilingSettings filing = read_filing_settings(cfg);
    for (const std::string& folder : {read_output_dir(cfg), filing.enabled ? trim(filing.dir) : ""})
        if (!folder.empty()) platform::remove_stale_temporaries(platform::path_from_utf8(expand_path_placeholders(folder, clock)));
}

namespace {

// The copy for X, made on a thread of its own while the full result is
// saved. It is an extra: when it cannot be made, the saved result stands and
// the outcome says what went wrong with the copy; when the save fails, the
// copy is abandoned before it is written.
class XCopyInFlight {
public:
    XCopyInFlight(const Image& result, const Config& settings, const fs::path& dir, const fs::path& dropped) {
        const XCopySettings x_settings = read_x_copy_settings(settings);
        if (!x_settings.enabled) return;
        std::shared_future<uint64_t> bytes = saved_.get_future().share();
        copy_ = std::async(std::launch::async, [&result, dir, dropped, bytes, bg = rgb_or_white(x_settings.background)] {
            return save_x_copy(result, [bytes] { return bytes.get(); }, dir, dropped, bg);
        });
    }
    XCopyInFlight(const XCopyInFlight&) = delete;
    XCopyInFlight& operator=(const XCopyInFlight&) = delete;
    ~XCopyInFlight() {
        if (copy_.valid() && !told_) saved_.set_exception(std::make_exception_ptr(std::runtime_error("abandoned")));
    }  // the future then waits for the thread

    void saved(uint64_t bytes) {
        told_ = true;
        saved_.set_value(bytes);
    }
    void into(JobOutcome& outcome) {
        if (!copy_.valid()) return;
        try {
            outcome.x_copy = copy_.get();
        } catch (const std::exception& e) {
            outcome.x_copy_error = e.what();
        }
    }

private:
    std::promise<uint64_t> saved_;
    bool told_ = false;
    std::future<XCopy> copy_;
};

// The job; `order` null reads it from the settings, where a missing key is
// the job's failure.
JobOutcome run(JobSource base_src, const Config& settings, const WatermarkOrder* order, const fs::path& dropped,
               const Clock& clock) {
    const auto t0 = std::chrono::steady_clock::now();
    remove_stale_temporaries(settings, clock);
    JobOutcome outcome;
    try {
        outcome.result = std::visit(
            [&](auto& src) { return order ? apply_watermark(std::move(src), *order) : apply_watermark(std::move(src), settings); },
            base_src);
        const fs::path dir = platform::path_from_utf8(expand_path_placeholders(required_string(settings, key::OUTPUT_DIR), clock));
        std::error_code ec;
        if (!dir.empty()) fs::create_directories(dir, ec);  // empty names the working folder
        if (ec) throw platform::FileError(ec, "出力フォルダを作れません \"" + platform::utf8_of(dir) + "\"");
        XCopyInFlight x_copy(outcome.result, settings, dir, dropped);
        outcome.out_path = save_unique(outcome.result, dir, dropped);
        outcome.out_bytes = fs::file_size(outcome.out_path);
        x_copy.saved(outcome.out_bytes);
        outcome.x_verdict = x::png_verdict({outcome.result.width(), outcome.result.height()}, outcome.out_bytes,
                                           [&] { return png::palette_of(outcome.result, x::RULES.palette_colours).has_value(); });
        x_copy.into(outcome);
    } catch (const std::exception& e) {
        JobOutcome failed;
        failed.error = e.what();
        return failed;
    }
    outcome.moved_to = file_original(settings, dropped, clock);
    outcome.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    outcome.ok = true;
    return outcome;
}

}  // namespace

JobOutcome run_job(JobSource base_src, const Config& settings, const WatermarkOrder& order, const fs::path& dropped,
                   const Clock& clock) {
    return run(std::move(base_src), settings, &order, dropped, clock);
}

JobOutcome run_job(JobSource base_src, const Config& settings, const fs::path& dropped, const Clock& clock) {
    return run(std::move(base_src), settings, nullptr, dropped, clock);
}

std::string completion_text(const JobOutcome& outcome) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", outcome.elapsed);
    return "完了: " + platform::utf8_of(outcome.out_path.filename()) + " (" + elapsed + "s)";
}

std::string x_verdict_part(const JobOutcome& outcome) {
    switch (outcome.x_verdict.fate) {
    case x::Fate::Kept: return "X: そのまま";
    case x::Fate::Recompressed: return "X: 再圧縮 (" + x::megabytes(outcome.out_bytes) + ")";
    case x::Fate::Refused: return "X: 投稿不可";
    }
    return {};
}

std::string x_copy_part(const JobOutcome& outcome) {
    if (!outcome.x_copy_error.empty()) return "X用コピー失敗: " + outcome.x_copy_error;
    if (!outcome.x_copy) return {};
    return "X用: " + platform::utf8_of(outcome.x_copy->path.filename()) + " " + x::megabytes(outcome.x_copy->bytes);
}

std::string filing_part(const MovedTo& moved_to) {
    if (const auto* path = std::get_if<fs::path>(&moved_to)) return "原本→" + platform::utf8_of(path->filename());
    if (const auto* err = std::get_if<FilingError>(&moved_to)) return "原本移動失敗: " + err->message;
    return "";
}

}  // namespace orvane
