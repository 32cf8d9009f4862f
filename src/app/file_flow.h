#pragma once

#include <filesystem>
#include <optional>

#include "app/dialog_factory.h"
#include "job/job.h"
#include "settings/store.h"

namespace orvane {

// What one dropped file's flow hands to the job.
struct JobRequest {
    JobSource base_src;
    Config settings;  // the job's own copy
    // What the placement dialog chose for this file; none: as the settings say.
    std::optional<WatermarkOrder> order;
    std::filesystem::path dropped;
};

// Decides, for one dropped file, what its job gets: the crop dialog (when
// switched on) and the placement dialog (when switched on and there is a
// watermark), as often as 戻る sends the user back. A confirmed placement is
// written into the settings and saved, so the next file starts where this
// one ended.
class FileFlow {
public:
    FileFlow(SettingsStore& store, DialogFactory& dialogs) : store_(store), dialogs_(dialogs) {}

    // None when the user cancelled. Failures (an unreadable image or
    // watermark, settings that cannot be saved or lack the size or opacity)
    // are thrown to the drop handling; values already written stay in memory.
    std::optional<JobRequest> process_one(const std::filesystem::path& file);

private:
    // The placement the user confirmed, written back and saved; what the job lays on.
    WatermarkOrder write_back(const Placement& chosen, bool skipped);

    SettingsStore& store_;
    DialogFactory& dialogs_;
};

}  // namespace orvane
