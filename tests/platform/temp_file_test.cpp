#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/temp_file.h"
#include "support/killed_child.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::platform::TempFile;

namespace {

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A temporary file of ours that nobody holds the lock of is stale, whatever
// process its name says wrote it: a running one (init, this very process)
// may only carry the same number as a writer killed in another PID
// namespace. Other names are never touched.
TEST(TempFiles, UnlockedOnesAreRemovedWhateverProcessTheirNameSays) {
    const std::string own = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".orvane-2147483646-0123456789ab.tmp", true},  // no such process here
        {".orvane-" + own + "-0123456789ab.tmp", true},
        {".orvane-1-0123456789ab.tmp", true},  // init, a process that always runs
        {".orvane-2147483646-0123456789ab.png", false},
        {".orvane-2147483644-0123456789AB.tmp", false},  // not the first name where case is ignored
        {".orvane-2147483646-0123456789a.tmp", false},
        {".orvane--0123456789ab.tmp", false},
        {".orvane-12x4-0123456789ab.tmp", false},
        {"orvane-2147483646-0123456789ab.tmp", false},
        {".photo_wm.png.0123456789ab.tmp", false},
    };
    TempDir dir;
    for (const auto& c : cases) write_bytes(dir / c.name, "x");
    fs::create_directory(dir / ".orvane-2147483645-0123456789ab.tmp");  // not a file of ours
    TempFile live;  // being written here
    ASSERT_FALSE(live.create(dir.path()));
    orvane::platform::remove_stale_temporaries(dir.path());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / ".orvane-2147483645-0123456789ab.tmp"));
    EXPECT_TRUE(fs::exists(live.path()));
    orvane::platform::remove_stale_temporaries(dir / "missing");  // nothing to do, no failure
}

// Whoever holds the lock keeps the file, even under a process id that runs
// nowhere here, as a writer in another PID namespace or on another computer
// sharing the folder has it.
TEST(TempFiles, AFileWhoseLockIsHeldElsewhereIsKept) {
    TempDir dir;
    const fs::path held = dir / ".orvane-2147483646-0123456789ab.tmp";
    write_bytes(held, "x");
    const int fd = open(held.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    orvane::platform::remove_stale_temporaries(dir.path());
    EXPECT_TRUE(fs::exists(held));
    close(fd);
    orvane::platform::remove_stale_temporaries(dir.path());
    EXPECT_FALSE(fs::exists(held));
}

// A writer in another process keeps its file, written and closed but not
// yet published, for as long as it runs; once it is killed the next
// removal takes the file.
TEST(TempFiles, AWriterElsewhereKeepsItsFileUntilItIsKilled) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        TempFile file;
        const bool made = !file.create(dir.path()) && !file.write("content") && !file.finish();
        if (write(ready[1], made ? "y" : "n", 1) == 1) pause();
        _exit(0);
    }
    close(ready[1]);
    char made = 0;
    const bool told = read(ready[0], &made, 1) == 1;
    close(ready[0]);
    const std::vector<std::string> written = names_in(dir.path());
    orvane::platform::remove_stale_temporaries(dir.path());
    const std::vector<std::string> kept = names_in(dir.path());
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    ASSERT_TRUE(told && made == 'y');
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].starts_with(".orvane-" + std::to_string(writer) + "-")) << written[0];
    EXPECT_EQ(kept, written);

    orvane::platform::remove_stale_temporaries(dir.path());
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// A process that ends without waiting for its writers (the main window
// closed during a job) removes what they have not published, keeps what
// they have, and makes nothing new afterwards. The child ends without
// running a destructor, as such a process does.
TEST(TempFiles, AProcessEndingWithoutItsWritersRemovesTheirUnpublishedFiles) {
    TempDir dir;
    const ChildEnd child = run_killed([&] {
        TempFile published, finished, writing, late;
        bool ok = !published.create(dir.path()) && !published.write("a") && !published.finish() &&
                  !published.publish(dir / "kept.png", TempFile::Replace::never);
        ok = ok && !finished.create(dir.path()) && !finished.write("b") && !finished.finish();
        ok = ok && !writing.create(dir.path()) && !writing.write("c");
        orvane::platform::remove_unpublished_temporaries();
        ok = ok && late.create(dir.path()) == std::errc::operation_canceled;
        _exit(ok ? 0 : 1);
    });
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kept.png"});
    EXPECT_EQ(read_bytes(dir / "kept.png"), "a");
}
