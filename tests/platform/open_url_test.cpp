// Whether the browser really opened: xdg-open's exit status decides, not
// whether it could be started. POSIX only: Windows opens URLs through the
// shell, which answers at once.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gui/desktop.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs open_url with `script` as the only xdg-open on PATH (none when
// empty) and gives what it told, or none when it told nothing.
std::optional<QString> opened_with(const std::string& script, const QString& url, const fs::path& calls) {
    TempDir bin;
    if (!script.empty()) {
        write_bytes(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + calls.string() + "'\n" + script + "\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    const std::string old_path = std::getenv("PATH");
    setenv("PATH", bin.path().c_str(), 1);
    std::optional<QString> told;
    int answers = 0;
    orvane::platform::open_url(url, [&](const QString& failure) { told = failure, ++answers; }, 300);
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, 5000));
    QTest::qWait(400);  // past the grace period: a second answer would show here
    EXPECT_LE(answers, 1);
    return told;
}

}  // namespace

TEST(OpenUrl, TheOpenersOwnVerdictIsReported) {
    const struct {
        const char* what;
        std::string script;
        QString told;
    } cases[] = {
        {"opened", "exit 0", ""},
        {"no browser found", "exit 3", "ブラウザを起動できません (xdg-open の終了コード 3)"},
        {"waits for the browser it started", "/bin/sleep 3", ""},
        {"no xdg-open at all", "", "ブラウザを起動できません (xdg-open がありません)"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::optional<QString> told = opened_with(c.script, "https://x.com/intent/post?text=a%20b", dir / "calls");
        ASSERT_TRUE(told) << c.what;
        EXPECT_EQ(*told, c.told) << c.what;
        if (!c.script.empty()) {
            EXPECT_EQ(read_bytes(dir / "calls"), "https://x.com/intent/post?text=a%20b\n") << c.what;
        }
    }
}

TEST(OpenUrl, OnlyWebAddressesReachTheOpener) {
    TempDir dir;
    const std::optional<QString> told = opened_with("exit 0", "file:///etc/passwd", dir / "calls");
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->startsWith("http または https の URL ではありません")) << told->toStdString();
    EXPECT_FALSE(fs::exists(dir / "calls"));
}
#endif
