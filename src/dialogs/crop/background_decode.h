#pragma once

#include <filesystem>
#include <future>
#include <memory>

#include "imaging/decode.h"
#include "imaging/image.h"

namespace orvane {

// A picture decoded at full size on another thread, so that a dialog can show
// its small display copy at once and needs the large one only later.
// Destroying the handle never waits: an unfinished decode runs to its end and
// frees its image.
class BackgroundDecode {
public:
    // The file's bytes are let go once the decode has ended.
    explicit BackgroundDecode(std::shared_ptr<const EncodedImage> file);

    // Waits for the decode; throws what it threw, on every call.
    const Image& get() const { return image_.get(); }

private:
    std::shared_future<Image> image_;
};

}  // namespace orvane
