/*
 * Threads publish row counts per coefficient under one mutex, and `wait` sleeps until the smallest
 * count in its range is high enough or no writer is left.
 */
#include "imaging/jpeg/first_scans_passed.h"

#include <algorithm>

namespace orvane::jpeg {

void FirstScansPassed::writer_started() {
    const std::lock_guard hold(lock_);
    // While the count is 0, `wait` returns at once instead of blocking.
    ++writers_;
}

void FirstScansPassed::writer_ended() {
    {
        const std::lock_guard hold(lock_);
        --writers_;
    }
    changed_.notify_all();
}

void FirstScansPassed::passed(int component, int ss, int se, JDIMENSION rows) {
    {
        const std::lock_guard hold(lock_);
        std::fill(rows_[size_t(component)].begin() + ss, rows_[size_t(component)].begin() + se + 1, rows);
    }
    changed_.notify_all();
}

bool FirstScansPassed::wait(int component, int ss, int se, JDIMENSION rows) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return writers_ == 0 || least(component, ss, se) >= rows; });
    // Asked again because the wait also ends without writers: 5 rows in of 8 needed gives false.
    return least(component, ss, se) >= rows;
}

JDIMENSION FirstScansPassed::least(int component, int ss, int se) const {
    const auto& rows = rows_[size_t(component)];
    return *std::min_element(rows.begin() + ss, rows.begin() + se + 1);
}

}  // namespace orvane::jpeg
