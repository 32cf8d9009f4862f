#include "dialogs/crop/background_decode.h"

#include <thread>

#include "imaging/decode.h"

namespace orvane {

BackgroundDecode::BackgroundDecode(const std::filesystem::path& path) {
    std::packaged_task<Image()> task([path] { return load_image(path); });
    image_ = task.get_future().share();
    std::thread(std::move(task)).detach();
}

}  // namespace orvane
