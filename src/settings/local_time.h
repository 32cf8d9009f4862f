#pragma once

#include <functional>

namespace orvane {

struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// Templates read the local date through a clock so tests can fix the day.
using Clock = std::function<LocalTime()>;

LocalTime now_local();
inline const Clock system_clock = now_local;

}  // namespace orvane
