#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace orvane {

// Runs fn(begin, end) over contiguous bands of [0, rows) on up to one thread
// per core; the calling thread takes the last band. Bands are at least
// `min_rows` high so that small images are not worth a thread. fn must not
// throw: it runs on worker threads.
template <class F>
void parallel_rows(int rows, F&& fn, int min_rows = 64) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = std::clamp(rows / std::max(1, min_rows), 1, cores);
    if (bands == 1) {
        fn(0, rows);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(size_t(bands - 1));
    for (int b = 0; b < bands - 1; ++b)
        workers.emplace_back([&fn, rows, bands, b] { fn(rows * b / bands, rows * (b + 1) / bands); });
    fn(rows * (bands - 1) / bands, rows);
    for (auto& t : workers) t.join();
}

}  // namespace orvane
