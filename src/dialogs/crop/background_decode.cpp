#include "dialogs/crop/background_decode.h"

#include <thread>


namespace orvane {

BackgroundDecode::BackgroundDecode(std::shared_ptr<const EncodedImage> file) {
    std::packaged_task<Image()> task([file = std::move(file)] { return file->decode(); });
    image_ = task.get_future().share();
    std::thread(std::move(task)).detach();
}

}  // namespace orvane
