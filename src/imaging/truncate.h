#pragma once

#include <algorithm>
#include <cmath>

namespace orvane {

// Truncation toward zero of a derived pixel size or position, held within
// +-2^30 so that sums and differences of such values stay inside an int.
// Values that far out only mean "nothing of it is visible" or fail later as
// too large.
inline int truncate_to_int(double v) {
    constexpr double LIMIT = double(1 << 30);
    return int(std::clamp(std::trunc(v), -LIMIT, LIMIT));
}

}  // namespace orvane
