/*
 * Passes the whole pages inside a buffer of 4 MB or more to madvise.
 */
#include "imaging/huge_pages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace orvane {

void advise_huge_pages([[maybe_unused]] void* buffer, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t MIN_BYTES = size_t(4) << 20, PAGE = 4096;
    if (bytes < MIN_BYTES) return;
    // madvise needs a page-aligned start, so the range shrinks inward and leaves out partial pages
    // shared with neighbouring data: a buffer at 0x1010 starts at 0x2000.
    const uintptr_t begin = (uintptr_t(buffer) + PAGE - 1) & ~uintptr_t(PAGE - 1);
    const uintptr_t end = (uintptr_t(buffer) + bytes) & ~uintptr_t(PAGE - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
}

}  // namespace orvane
