/*
 * Splits an index range into contiguous slices of near-equal size and runs them on short-lived
 * threads and the calling one, joining them all before a failure is reported.
 */
#include "imaging/parallel.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

void parallel_for(int count, const std::function<void(int, int)>& fn, int min_slice) {
    if (count <= 0) return;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Division rounds down, which keeps slices at min_slice or more: 100 items with min_slice 30
    // give 3 slices on enough cores, of 33, 33 and 34.
    const int slices = std::clamp(count / std::max(1, min_slice), 1, cores);
    if (slices == 1) {
        fn(0, count);
        return;
    }
    // One slot per slice, so threads store failures without a lock.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(slices));
    auto run = [&](int i) {
        try {
            fn(int(int64_t(count) * i / slices), int(int64_t(count) * (i + 1) / slices));
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(slices - 1));
    for (int i = 1; i < slices; ++i) {
        try {
            workers.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i);  // no thread to be had: do the slice here
        }
    }
    run(0);
    for (auto& t : workers) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace orvane
