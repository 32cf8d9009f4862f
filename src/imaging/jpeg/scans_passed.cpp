/*
 * Tracks block rows done per component, coefficient and low-bit position, so that a refinement
 * from `ah` can wait for the scan that left its coefficients at that `al`. Waits also end when a
 * stream fails or when no writer can advance.
 */
#include "imaging/jpeg/scans_passed.h"

#include <algorithm>

namespace orvane::jpeg {

void ScansPassed::writer_ended(bool read_through) {
    {
        const std::lock_guard hold(lock_);
        --writers_;
        stopped_ = stopped_ || !read_through;
    }
    changed_.notify_all();
}

void ScansPassed::passed(int component, int ss, int se, int al, JDIMENSION rows) {
    {
        const std::lock_guard hold(lock_);
        for (int k = ss; k <= se; ++k) rows_[size_t(component)][size_t(k)][size_t(al)] = rows;
    }
    changed_.notify_all();
}

bool ScansPassed::wait(int component, int ss, int se, int ah, JDIMENSION rows) {
    const Need need{component, ss, se, ah, rows};
    std::unique_lock hold(lock_);
    if (met(need)) return true;
    // `need` lives on this stack, so its pointer must be erased before returning.
    waiting_.push_back(&need);
    changed_.notify_all();  // those waiting may now all be stuck
    changed_.wait(hold, [&] { return stopped_ || met(need) || stuck(); });
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &need));
    return !stopped_ && met(need);
}

bool ScansPassed::met(const Need& need) const {
    const auto& coefficients = rows_[size_t(need.component)];
    for (int k = need.ss; k <= need.se; ++k)
        if (coefficients[size_t(k)][size_t(need.ah)] < need.rows) return false;
    return true;
}

bool ScansPassed::stuck() const {
    // With two writers left, both waiting on unmet needs, nobody can report more rows; if one need
    // is met, its thread will go on.
    return int(waiting_.size()) >= writers_ && std::none_of(waiting_.begin(), waiting_.end(), [&](const Need* n) { return met(*n); });
}

}  // namespace orvane::jpeg
