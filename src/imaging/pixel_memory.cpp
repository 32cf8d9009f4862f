#include "imaging/pixel_memory.h"

#include <algorithm>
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

namespace {

uint8_t* round_up(const uint8_t* p, size_t unit) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + unit - 1) / unit * unit);
}
uint8_t* round_down(const uint8_t* p, size_t unit) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) / unit * unit);
}

// Moves the pages of [from, from + bytes) over those of [to, to + bytes),
// both whole huge pages; `from` keeps its mapping and reads as zeros.
bool move_pages(uint8_t* from, uint8_t* to, size_t bytes) noexcept {
#if defined(__linux__) && defined(MREMAP_DONTUNMAP)
    return mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) != MAP_FAILED;
#else
    (void)from, (void)to, (void)bytes;
    return false;
#endif
}

}  // namespace

PageHandover::PageHandover(uint8_t* giver, size_t giver_bytes, uint8_t* taker, size_t taker_bytes)
    : read_from_(giver), giver_end_(giver + giver_bytes), taker_free_(taker), taker_end_(taker + taker_bytes) {}

void PageHandover::advance(uint8_t* read, const uint8_t* written, const uint8_t* next) noexcept {
    // Whole huge pages move; the one the reading is in waits for the next
    // call, unless the giver was read to its end. The taker gets pages only
    // just before they are written, so that no more memory is held.
    uint8_t* const end = read >= giver_end_ ? giver_end_ : round_down(read, HUGE_PAGE);
    if (end <= read_from_) return;
    uint8_t* const first = std::min(round_up(read_from_, HUGE_PAGE), end);
    uint8_t* const whole_end = std::max(first, round_down(end, HUGE_PAGE));
    taker_free_ = std::max(taker_free_, round_up(written, HUGE_PAGE));
    uint8_t* const taker_stop = std::min(round_up(next, HUGE_PAGE), round_down(taker_end_, HUGE_PAGE));
    size_t moved = std::min(size_t(whole_end - first), taker_stop > taker_free_ ? size_t(taker_stop - taker_free_) : 0);
    if (moved && move_pages(first, taker_free_, moved))
        taker_free_ += moved;
    else
        moved = 0;
    release_pages(read_from_, size_t(first - read_from_));
    release_pages(first + moved, size_t(end - first) - moved);
    read_from_ = end;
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
