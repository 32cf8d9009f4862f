#include "job/job.h"

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <cstdio>

#include "imaging/color.h"
#include "imaging/png/indexed.h"
#include "imaging/png/stream.h"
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

// The X copy's JPEG quality is named in the status line below this.
constexpr int NAMED_BELOW_QUALITY = 80;

// The result's PNG file, written into a temporary file in the output folder
// while the picture is still being made, and published once complete under
// the first free name: a name taken by someone else meanwhile moves on to
// the next number instead of overwriting.
class ResultFile {
public:
    ResultFile(const fs::path& dir, const fs::path& dropped, Size size)
        : dir_(dir), dropped_(dropped), size_(size), encoder_(size, [this](std::string_view bytes) { write(bytes); }) {}

    // Rows [0, rows) of the image are final. Lent, they are read where they
    // lie until the file is published; otherwise they are copied now.
    Size size() const { return size_; }
    int rows() const { return told_; }

    void add(const Image& img, int rows, bool lent) {
        if (lent)
            encoder_.add_from(img, rows);
        else
            encoder_.add(img.row(told_), rows - told_);
        told_ = rows;
    }

    fs::path publish() {
        encoder_.finish();
        if (const std::error_code ec = file_.finish()) fail(ec);
        return publish_unique(file_, dir_, dropped_);
    }

private:
    // Opened on the header's write, which comes first.
    void write(std::string_view bytes) {
        if (file_.path().empty())
            if (const std::error_code ec = file_.create(dir_)) fail(ec);
        if (const std::error_code ec = file_.write(bytes)) fail(ec);
    }

    [[noreturn]] void fail(std::error_code ec) const { fail_to_save(ec, unique_output_path(dir_, dropped_)); }

    const fs::path dir_, dropped_;
    const Size size_;
    platform::TempFile file_;
    png::RowEncoder encoder_;
    int told_ = 0;
};

}  // namespace

fs::path unique_output_path(const fs::path& dir, const fs::path& dropped, std::string_view tag, std::string_view ext) {
    const std::string stem = platform::utf8_of(dropped.stem()) + std::string(tag);
    fs::path out = dir / platform::path_from_utf8(stem + std::string(ext));
    std::error_code ec;
    for (unsigned n = 1; fs::exists(fs::symlink_status(out, ec)); ++n)
        out = dir / platform::path_from_utf8(stem + "_" + std::to_string(n) + std::string(ext));
    return out;
}

fs::path publish_unique(platform::TempFile& file, const fs::path& dir, const fs::path& dropped, std::string_view tag,
                        std::string_view ext) {
    for (;;) {
        const fs::path out = unique_output_path(dir, dropped, tag, ext);
        const std::error_code ec = file.publish(out, platform::TempFile::Replace::never);
        if (!ec) return out;
        if (ec != std::errc::file_exists) fail_to_save(ec, out);
    }
}

void fail_to_save(std::error_code ec, const fs::path& file) {
    throw platform::FileError(ec, "保存できません \"" + platform::utf8_of(file) + "\"");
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
    XCopyInFlight(const Config& settings, ResultRows result_rows) {
        const XCopySettings x_settings = read_x_copy_settings(settings);
        if (!x_settings.enabled) return;
        background_ = {rgb_or_white(x_settings.background), x_settings.png_transparent};
        start_.emplace(background_, result_rows);
    }
    XCopyInFlight(const XCopyInFlight&) = delete;
    XCopyInFlight& operator=(const XCopyInFlight&) = delete;
    ~XCopyInFlight() {
        if (copy_.valid() && !told_) saved_.set_exception(std::make_exception_ptr(std::runtime_error("abandoned")));
    }  // the future then waits for the thread, the start for its own

    bool wanted() const { return start_.has_value(); }
    void rows_final(const Image& result, int rows) {
        if (start_) start_->rows_final(result, rows);
    }
    // The result is whole: the copy is finished while it is saved.
    void begin(const Image& result, const fs::path& dir, const fs::path& dropped) {
        if (!start_) return;
        std::shared_future<uint64_t> bytes = saved_.get_future().share();
        copy_ = std::async(std::launch::async, [this, &result, dir, dropped, bytes] {
            return save_x_copy(result, [bytes] { return bytes.get(); }, dir, dropped, background_, &*start_);
        });
    }
    void saved(uint64_t bytes) {
        if (!copy_.valid()) return;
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
    XCopyBackground background_;
    std::optional<XCopyStart> start_;
    std::promise<uint64_t> saved_;
    bool told_ = false;
    std::future<XCopy> copy_;
};

fs::path output_dir(const Config& settings, const Clock& clock) {
    const fs::path dir = platform::path_from_utf8(expand_path_placeholders(required_string(settings, key::OUTPUT_DIR), clock));
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);  // empty names the working folder
    if (ec) throw platform::FileError(ec, "出力フォルダを作れません \"" + platform::utf8_of(dir) + "\"");
    return dir;
}

// The finished image from a file, made in `into` and saved as it is made;
// an image the crop dialog made is finished here at once.
template <class Order>
void made(const fs::path& src, const Order& order, Image& into, const RowsDone& save, RowsTold told) {
    apply_watermark(src, order, into, save, told);
}
template <class Order>
void made(Image src, const Order& order, Image& into, const RowsDone& save, RowsTold told) {
    into = apply_watermark(std::move(src), order);
    save(into, into.height());
    if (told == RowsTold::released) into = Image();
}

// The job; `order` null reads it from the settings, where a missing key is
// the job's failure.
JobOutcome run(JobSource base_src, const Config& settings, const WatermarkOrder* order, const fs::path& dropped,
               const Clock& clock, KeepResult keep_result) {
    const auto t0 = std::chrono::steady_clock::now();
    remove_stale_temporaries(settings, clock);
    JobOutcome outcome;
    try {
        // Finished rows are saved while the rest of the picture is made. A
        // caller that does not want the picture has the rows let go once
        // read: by the save (which then copies them) and X's colour rule,
        // and by the X copy when it is made.
        const bool keep = keep_result == KeepResult::yes;
        XCopyInFlight x_copy(settings, keep ? ResultRows::kept : ResultRows::let_go);
        fs::path dir;
        std::optional<ResultFile> file;
        std::optional<png::ColourGather> colours;
        const RowsDone save = [&](const Image& img, int rows) {
            if (!file) {
                file.emplace(dir = output_dir(settings, clock), dropped, Size{img.width(), img.height()});
                if (!keep && std::max(img.width(), img.height()) <= x::RULES.kept_long_side) colours.emplace(x::RULES.palette_colours);
            }
            if (colours) colours->add(img.row(file->rows()), img.width(), rows - file->rows());
            file->add(img, rows, keep);
            x_copy.rows_final(img, rows);
        };
        const RowsTold told = keep || x_copy.wanted() ? RowsTold::kept : RowsTold::released;
        // The rows are made in the outcome, which outlives the readers of
        // lent rows (the file's encoder, the X copy) even when this fails.
        std::visit(
            [&](auto& src) {
                if (order) return made(std::move(src), *order, outcome.result, save, told);
                made(std::move(src), settings, outcome.result, save, told);
            },
            base_src);
        x_copy.begin(outcome.result, dir, dropped);
        outcome.out_path = file->publish();
        outcome.out_bytes = fs::file_size(outcome.out_path);
        x_copy.saved(outcome.out_bytes);
        outcome.x_verdict = x::png_verdict(file->size(), outcome.out_bytes, [&] {
            return keep ? png::palette_of(outcome.result, x::RULES.palette_colours).has_value() : colours && colours->palette();
        });
        x_copy.into(outcome);
        if (!keep) outcome.result = Image();  // what the X copy let go reads as zeros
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
                   const Clock& clock, KeepResult keep) {
    return run(std::move(base_src), settings, &order, dropped, clock, keep);
}

JobOutcome run_job(JobSource base_src, const Config& settings, const fs::path& dropped, const Clock& clock,
                   KeepResult keep) {
    return run(std::move(base_src), settings, nullptr, dropped, clock, keep);
}

std::string completion_text(const JobOutcome& outcome) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", outcome.elapsed);
    return "完了: " + platform::utf8_of(outcome.out_path.filename()) + " (" + elapsed + "s)";
}

std::string x_verdict_part(const JobOutcome& outcome) {
    switch (outcome.x_verdict.fate) {
    case x::Fate::Kept: return "X: そのまま";
    case x::Fate::Recompressed: return "X: 再圧縮 (" + x::size_text(outcome.out_bytes) + ")";
    case x::Fate::Refused: return "X: 投稿不可";
    }
    return {};
}

std::string x_copy_part(const JobOutcome& outcome) {
    if (!outcome.x_copy_error.empty()) return "X用コピー失敗: " + outcome.x_copy_error;
    if (!outcome.x_copy) return {};
    const XCopy& copy = *outcome.x_copy;
    if (copy.kind == XCopyKind::result) return "X用: そのまま (_wm.png)";
    std::string part = "X用: " + platform::utf8_of(copy.path.filename()) + " " + x::size_text(copy.bytes);
    // Below 80 the loss shows: the line says what was given up for X's limit.
    if (copy.kind == XCopyKind::jpeg && copy.quality < NAMED_BELOW_QUALITY) part += " (品質 " + std::to_string(copy.quality) + ")";
    return part;
}

std::string filing_part(const MovedTo& moved_to) {
    if (const auto* path = std::get_if<fs::path>(&moved_to)) return "原本→" + platform::utf8_of(path->filename());
    if (const auto* err = std::get_if<FilingError>(&moved_to)) return "原本移動失敗: " + err->message;
    if (const auto* kept = std::get_if<NotFiled>(&moved_to)) return kept->reason;
    return "";
}

}  // namespace orvane
