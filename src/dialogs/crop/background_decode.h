#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "imaging/decode.h"
#include "imaging/image.h"

namespace orvane {

// A picture decoded at full size on another thread, so that a dialog can show
// its small display copy at once and needs the large one only later.
// Destroying the handle never waits: an unfinished decode runs to its end and
// frees what it made.
class BackgroundDecode {
public:
    // The file's bytes are let go once the decode has ended. With a display
    // area, the display copy for it (display_copy_of) is made next, for a
    // dialog that shows a quick stand-in meanwhile.
    explicit BackgroundDecode(std::shared_ptr<const EncodedImage> file, std::optional<Size> display_area = {});

    // Waits for the decode; throws what it threw, on every call.
    const Image& get() const { return image_.get(); }

    // Only with a display area. Whether display_copy() would return at once.
    bool display_copy_ready() const;
    // Waits for the display copy; throws what the decode threw, on every call.
    const Image& display_copy() const { return display_.get(); }

private:
    std::shared_future<Image> image_;
    std::shared_future<Image> display_;
};

}  // namespace orvane
