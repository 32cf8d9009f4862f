#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// One payload's bytes, in memory of its maker's choosing (a payload the size
// of a raster belongs where fresh pages are cheap to touch), freed with the
// last copy of it. Copies share the bytes.
class PayloadBytes {
public:
    PayloadBytes() = default;
    // Takes over bytes made as a string.
    PayloadBytes(std::string bytes) {  // NOLINT(google-explicit-constructor)
        auto owner = std::make_shared<std::string>(std::move(bytes));
        size_ = owner->size();
        block_ = std::shared_ptr<const char>(owner, owner->data());
    }
    PayloadBytes(std::shared_ptr<const char> block, size_t size) : block_(std::move(block)), size_(size) {}

    const char* data() const { return block_.get(); }
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

private:
    std::shared_ptr<const char> block_;
    size_t size_ = 0;
};

// The bytes offered on the clipboard for one image: a PNG file, a
// BITMAPV5HEADER bitmap with straight alpha, and a 24-bit BITMAPINFOHEADER
// bitmap flattened onto white for programs that know only the oldest format.
struct ClipboardPayloads {
    PayloadBytes png;
    std::optional<PayloadBytes> dibv5;  // none when it could not be built
    PayloadBytes dib;
};

}  // namespace orvane
