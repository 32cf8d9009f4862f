#pragma once

#include <functional>

namespace orvane {

// Runs fn(begin, end) over contiguous slices of [0, count) on the machine's
// cores, the calling thread taking one slice. Slices hold at least min_slice
// items so that tiny jobs stay on one thread. An exception thrown by a slice
// is rethrown here after every slice has finished.
void parallel_for(int count, const std::function<void(int begin, int end)>& fn, int min_slice = 1);

}  // namespace orvane
