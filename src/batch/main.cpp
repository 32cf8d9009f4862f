// orvane-batch [--config FILE] IMAGE...
// Runs the main window's job for each image in turn, without any window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/vips_start.h"
#include "job/job.h"
#include "platform/base/command_line.h"
#include "platform/base/paths.h"
#include "imaging/supported_files.h"
#include "settings/constants.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

constexpr const char* USAGE = "使い方: orvane-batch [--config 設定ファイル] 画像...\n";

// Exit statuses: every image done; some image failed; the arguments or the
// settings unusable; every image saved, but some original not filed or some
// X copy not made.
enum Exit { ALL_DONE = 0, IMAGE_FAILED = 1, UNUSABLE = 2, PARTLY_DONE = 3 };

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s\n%s", message.c_str(), USAGE);
    return UNUSABLE;
}

// One line per image, whatever the file names and library texts hold:
// control characters are written as escapes ("\n" for a line break).
std::string one_line(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

void print_line(const std::string& text) { std::printf("%s\n", one_line(text).c_str()); }

bool partly_done(const JobOutcome& outcome) {
    return std::holds_alternative<FilingError>(outcome.moved_to) || !outcome.x_copy_error.empty();
}

// The window's completion line, with X's verdict and its reason.
std::string status_line(const JobOutcome& outcome) {
    std::string line = completion_text(outcome) + " / " + x_verdict_part(outcome);
    if (!outcome.x_verdict.reason.empty()) line += " (" + outcome.x_verdict.reason + ")";
    for (const std::string& part : {x_copy_part(outcome), filing_part(outcome.moved_to)})
        if (!part.empty()) line += " / " + part;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    platform::use_utf8_console();
    if (!orvane::start_image_library(argv[0])) return usage_error("画像ライブラリを初期化できませんでした");
    const std::vector<std::string> args = platform::utf8_arguments(argc, argv);
    fs::path config_path = settings_file();
    std::vector<fs::path> images;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--config") {
            if (++i == args.size()) return usage_error("--config には設定ファイルを指定してください");
            config_path = platform::path_from_utf8(args[i]);
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            images.push_back(platform::path_from_utf8(arg));
        }
    }
    if (images.empty()) return usage_error("画像が指定されていません");

    std::error_code ec;
    if (!fs::exists(config_path, ec))
        return usage_error("設定ファイルがありません: " + platform::utf8_of(config_path));
    ConfigProblem problem;
    const std::optional<Config> cfg = load_config(config_path, &problem);
    if (!cfg) return usage_error(unreadable_settings_text(problem) + " " + platform::utf8_of(config_path));
    if (cfg->empty()) return usage_error("設定ファイルが空です: " + platform::utf8_of(config_path));
    remove_stale_temporaries(*cfg);

    Exit exit = ALL_DONE;
    for (const fs::path& image : images) {
        const std::string name = platform::utf8_of(image.filename());
        if (!is_supported_image(image)) {
            print_line("スキップ: " + name);
            continue;
        }
        const JobOutcome outcome = run_job(image, *cfg, image, system_clock, KeepResult::no);
        if (outcome.ok) {
            print_line(status_line(outcome));
            if (partly_done(outcome) && exit == ALL_DONE) exit = PARTLY_DONE;
        } else {
            print_line("エラー: " + name + ": " + outcome.error);
            exit = IMAGE_FAILED;
        }
        std::fflush(stdout);
    }
    return exit;
}
