#include "imaging/pixel_memory.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane {
namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Freed blocks from 4 MB to preview size are kept for the next request of
// about their size: the placement preview rebuilds the same few buffers on
// every wheel step, a job its encoder's part buffers (6 MB for the
// photograph), and a fresh page costs a fault and a clear. Photographs are
// not kept, so a job's peak does not grow.
constexpr size_t CACHE_MIN_BLOCK = size_t(4) << 20;
constexpr size_t CACHE_MAX_BLOCK = size_t(64) << 20;
constexpr size_t CACHE_LIMIT = size_t(128) << 20;
constexpr size_t CACHE_SLOTS = 16;

struct Cache {
    std::mutex lock;
    std::unordered_map<void*, size_t> sizes;  // every large block, in use or cached
    std::array<void*, CACHE_SLOTS> idle{};     // cached blocks, oldest first
    size_t idle_count = 0, idle_bytes = 0;

    void drop_oldest() {
        void* block = idle[0];
        for (size_t i = 1; i < idle_count; ++i) idle[i - 1] = idle[i];
        --idle_count;
        idle_bytes -= sizes[block];
        sizes.erase(block);
        std::free(block);
    }
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: blocks may still be freed at exit
    return *c;
}

void* fresh_block(size_t bytes) {
#ifdef __linux__
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, bytes) != 0) return nullptr;
    madvise(block, bytes, MADV_HUGEPAGE);  // advice only; a refusal changes nothing
    return block;
#else
    return std::malloc(bytes);
#endif
}

void* allocate_huge(size_t bytes) {
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    Cache& c = cache();
    std::lock_guard hold(c.lock);
    for (size_t i = c.idle_count; i-- > 0;) {
        void* block = c.idle[i];
        const size_t size = c.sizes[block];
        if (size >= rounded && size <= rounded * 2) {
            for (size_t j = i + 1; j < c.idle_count; ++j) c.idle[j - 1] = c.idle[j];
            --c.idle_count;
            c.idle_bytes -= size;
            return block;
        }
    }
    void* block = fresh_block(rounded);
    while (!block && c.idle_count > 0) {  // memory is short: give the cache back first
        c.drop_oldest();
        block = fresh_block(rounded);
    }
    if (!block) throw std::bad_alloc();
    try {
        c.sizes.emplace(block, rounded);
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

}  // namespace

void* allocate_large(size_t bytes) {
    if (bytes >= HUGE_PAGE) return allocate_huge(bytes);
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void release_pages(void* from, size_t bytes) noexcept {
#ifdef __linux__
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(from) + page - 1) / page * page;
    const auto end = (reinterpret_cast<uintptr_t>(from) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)from, (void)bytes;
#endif
}

void free_large(void* block) noexcept {
    if (!block) return;
    Cache& c = cache();
    std::lock_guard hold(c.lock);
    auto it = c.sizes.find(block);
    if (it == c.sizes.end()) {
        std::free(block);
        return;
    }
    if (it->second < CACHE_MIN_BLOCK || it->second > CACHE_MAX_BLOCK) {
        c.sizes.erase(it);
        std::free(block);
        return;
    }
    if (c.idle_count == CACHE_SLOTS) c.drop_oldest();
    c.idle[c.idle_count++] = block;
    c.idle_bytes += it->second;
    while (c.idle_bytes > CACHE_LIMIT) c.drop_oldest();
}

}  // namespace orvane
