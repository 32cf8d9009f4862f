#pragma once

#include <filesystem>
#include <optional>

#include "job/job.h"
#include "settings/store.h"

namespace orvane {

// What one dropped file's flow hands to the job.
struct JobRequest {
    JobSource base_src;
    Config cfg_this;  // the job's own copy of the settings
    std::filesystem::path dropped;
};

// Decides, for one dropped file, what its job gets. With the crop and
// placement switches off the job gets the file and a copy of the settings
// as they stand.
class FileFlow {
public:
    explicit FileFlow(SettingsStore& store) : _store(store) {}

    // None when the user cancelled. Failures (an unreadable image, settings
    // that cannot be saved) are thrown to the drop handling.
    std::optional<JobRequest> process_one(const std::filesystem::path& file);

private:
    SettingsStore& _store;
};

}  // namespace orvane
