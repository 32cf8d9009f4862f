// Any bytes as config.json: a record or none, never a crash; an unusable file
// is kept byte for byte as the backup, a usable one leaves the backup alone
// and survives a save and reload unchanged.
#include <cstdlib>

#include "scratch_file.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = scratch_dir() / "config.json", backup = scratch_dir() / "config.json.bak";
    const std::string earlier = "an earlier backup";
    write_scratch(backup, reinterpret_cast<const uint8_t*>(earlier.data()), earlier.size());
    write_scratch(path, data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::optional<orvane::Config> cfg = orvane::load_config(path);
    if (read_scratch(path) != input) std::abort();  // loading never touches the file
    if (!cfg) {
        if (read_scratch(backup) != input) std::abort();
        return 0;
    }
    if (!cfg->is_object() || read_scratch(backup) != earlier) std::abort();
    orvane::save_config(*cfg, path);
    if (orvane::load_config(path) != cfg) std::abort();
    return 0;
}
