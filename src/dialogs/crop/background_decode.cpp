/*
 * Decodes on a detached thread that fulfils one promise with the full image and, if asked, a
 * second with the display copy made from it, while the handle keeps only the futures.
 */
#include "dialogs/crop/background_decode.h"

#include <chrono>
#include <exception>
#include <thread>

#include "imaging/display_copy.h"

namespace orvane {
namespace {

// An exception must not leave the thread, so it is stored and rethrown to whoever calls get().
template <class Make>
void fulfil(std::promise<Image>& promise, Make make) {
    try {
        promise.set_value(make());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}

}  // namespace

BackgroundDecode::BackgroundDecode(std::shared_ptr<const EncodedImage> file, std::optional<Size> display_area) {
    std::promise<Image> image, display;
    image_ = image.get_future().share();
    if (display_area) display_ = display.get_future().share();
    std::thread([file = std::move(file), area = display_area, decoded = image_, image = std::move(image),
                 display = std::move(display)]() mutable {
        fulfil(image, [&] { return file->decode(); });
        // Drops this thread's hold on the encoded bytes before the display copy is made.
        file.reset();
        // A failed decode is the display copy's failure too.
        if (area) fulfil(display, [&] { return display_copy_of(decoded.get(), area->width, area->height); });
    }).detach();
}

bool BackgroundDecode::display_copy_ready() const {
    return display_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace orvane
