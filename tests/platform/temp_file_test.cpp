#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/base/temp_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// Only our own temporary names, of processes that no longer run, go.
TEST(TempFiles, StaleOnesOfDeadProcessesAreRemoved) {
    const std::string own = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".orvane-2147483646-0123456789ab.tmp", true},  // no such process
        {".orvane-" + own + "-0123456789ab.tmp", false},  // still being written here
#ifndef _WIN32
        {".orvane-1-0123456789ab.tmp", false},  // init, a process that always runs
#endif
        {".orvane-2147483646-0123456789ab.png", false},
        {".orvane-2147483644-0123456789AB.tmp", false},  // not the first name where case is ignored
        {".orvane-2147483646-0123456789a.tmp", false},
        {".orvane--0123456789ab.tmp", false},
        {"orvane-2147483646-0123456789ab.tmp", false},
        {".photo_wm.png.0123456789ab.tmp", false},
    };
    TempDir dir;
    for (const auto& c : cases) write_bytes(dir / c.name, "x");
    fs::create_directory(dir / ".orvane-2147483645-0123456789ab.tmp");  // not a file of ours
    orvane::platform::remove_stale_temporaries(dir.path());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / ".orvane-2147483645-0123456789ab.tmp"));
    orvane::platform::remove_stale_temporaries(dir / "missing");  // nothing to do, no failure
}
