#include "app/file_flow.h"

namespace orvane {

std::optional<JobRequest> FileFlow::process_one(const std::filesystem::path& file) {
    return JobRequest{file, _store.live(), file};
}

}  // namespace orvane
