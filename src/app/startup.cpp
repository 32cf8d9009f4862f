/*
 * Calls `run` inside a try block, so a std::exception has unwound its objects before the
 * parentless error box opens.
 */
#include "app/startup.h"

#include <exception>

namespace orvane {

int run_or_report(Prompts& prompts, const std::function<int()>& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        prompts.error(nullptr, "起動エラー", QString::fromStdString(e.what()));
        return 1;
    }
}

}  // namespace orvane
