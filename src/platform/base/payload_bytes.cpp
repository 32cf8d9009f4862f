#include "platform/base/payload_bytes.h"

#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvane {

#ifdef _WIN32

namespace {

// Frees a locked global block with its last holder, unless the clipboard
// was given it.
struct GlobalBlock {
    HGLOBAL handle;
    bool given = false;
    void operator()(const char*) const {
        if (given) return;
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
};

}  // namespace

PayloadBytes PayloadBytes::allocate(size_t size) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!handle) throw std::bad_alloc();
    auto* data = static_cast<char*>(GlobalLock(handle));
    if (!data) {
        GlobalFree(handle);
        throw std::bad_alloc();
    }
    return PayloadBytes(std::shared_ptr<const char>(data, GlobalBlock{handle}), size);
}

void* PayloadBytes::release_global() {
    auto* block = std::get_deleter<GlobalBlock>(block_);
    if (!block || block_.use_count() != 1) return nullptr;
    GlobalUnlock(block->handle);
    block->given = true;
    HGLOBAL handle = block->handle;
    block_.reset();
    size_ = 0;
    return handle;
}

#else

PayloadBytes PayloadBytes::allocate(size_t size) {
    void* data = nullptr;
#ifdef __linux__
    // On 2 MB pages, as the rasters are (imaging/pixel_memory.h): a fresh
    // 4 KB page costs a fault each, seconds for the bitmaps of 100 MP.
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    if (size >= HUGE_PAGE && posix_memalign(&data, HUGE_PAGE, size) == 0) madvise(data, size, MADV_HUGEPAGE);
#endif
    if (!data) data = std::malloc(size ? size : 1);
    if (!data) throw std::bad_alloc();
    return PayloadBytes(std::shared_ptr<const char>(static_cast<const char*>(data),
                                                    [](const char* p) { std::free(const_cast<char*>(p)); }),
                        size);
}

#endif

}  // namespace orvane
