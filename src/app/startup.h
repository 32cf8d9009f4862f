#pragma once

#include <functional>

#include "ui/services.h"

namespace orvane {

// Runs the program through `run`; anything it throws (the main window could
// not be built, say) is shown in a "起動エラー" box and ends with exit code 1.
int run_or_report(Prompts& prompts, const std::function<int()>& run);

}  // namespace orvane
