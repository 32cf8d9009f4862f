#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

inline int core_count() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// Runs fn(begin, end) over contiguous bands of [0, rows) on up to one thread
// per core; the calling thread takes the last band. Bands are at least
// `min_rows` high so that small images are not worth a thread. The first
// failure of any band (say an allocation) is rethrown here once all bands
// have ended.
template <class F>
void parallel_rows(int rows, F&& fn, int min_rows = 64) {
    const int bands = std::clamp(rows / std::max(1, min_rows), 1, core_count());
    if (bands == 1) {
        fn(0, rows);
        return;
    }
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto run = [&](int begin, int end) {
        try {
            fn(begin, end);
        } catch (...) {
            std::lock_guard hold(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(bands - 1));
    for (int b = 0; b < bands - 1; ++b) workers.emplace_back(run, rows * b / bands, rows * (b + 1) / bands);
    run(rows * (bands - 1) / bands, rows);
    for (auto& t : workers) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace orvane
