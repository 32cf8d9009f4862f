#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orvane {

// One payload's bytes, freed with the last copy of them. Copies share the
// bytes.
class PayloadBytes {
public:
    PayloadBytes() = default;
    // Takes over bytes made as a string.
    PayloadBytes(std::string bytes) {  // NOLINT(google-explicit-constructor)
        auto owner = std::make_shared<std::string>(std::move(bytes));
        size_ = owner->size();
        block_ = std::shared_ptr<const char>(owner, owner->data());
    }
    // `size` bytes of fresh memory for the maker to fill before it shares
    // them: memory the system clipboard takes over without a copy where it
    // can (a movable global block on Windows), and elsewhere memory whose
    // fresh pages are cheap to touch, for payloads the size of a raster.
    // Throws std::bad_alloc.
    static PayloadBytes allocate(size_t size);

    const char* data() const { return block_.get(); }
    // The bytes to fill, before any copy is made.
    char* data_to_fill() { return const_cast<char*>(block_.get()); }
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

#ifdef _WIN32
    // An allocated block that nothing else holds, as an unlocked HGLOBAL
    // that the clipboard may own: this payload gives it up and is empty
    // afterwards. Null for other bytes, which must be copied.
    void* release_global();
#endif

private:
    PayloadBytes(std::shared_ptr<const char> block, size_t size) : block_(std::move(block)), size_(size) {}

    std::shared_ptr<const char> block_;
    size_t size_ = 0;
};

}  // namespace orvane
