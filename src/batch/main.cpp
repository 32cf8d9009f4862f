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

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s\n%s", message.c_str(), USAGE);
    return 2;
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
    const std::optional<Config> cfg = load_config(config_path);
    if (!cfg) return usage_error("設定ファイルを読めません: " + platform::utf8_of(config_path));
    if (cfg->empty()) return usage_error("設定ファイルが空です: " + platform::utf8_of(config_path));
    remove_stale_temporaries(*cfg);

    bool all_ok = true;
    for (const fs::path& image : images) {
        const std::string name = platform::utf8_of(image.filename());
        if (!is_supported_image(image)) {
            std::printf("スキップ: %s\n", name.c_str());
            continue;
        }
        const JobOutcome outcome = run_job(image, *cfg, image, system_clock, KeepResult::no);
        if (outcome.ok) {
            std::printf("%s\n", status_line(outcome).c_str());
        } else {
            std::printf("エラー: %s: %s\n", name.c_str(), outcome.error.c_str());
            all_ok = false;
        }
        std::fflush(stdout);
    }
    return all_ok ? 0 : 1;
}
