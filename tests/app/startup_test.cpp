/*
 * Checks that run_or_report passes on the exit code of the function it runs, and turns an
 * exception into an error prompt with the exception's text and exit code 1.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/startup.h"
#include "support/fake_services.h"

TEST(Startup, AFailureToStartIsShownAndEndsWithOne) {
    FakeServices fake;
    const int code = orvane::run_or_report(fake, []() -> int { throw std::runtime_error("設定フォルダを作れません"); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fake.prompts, QStringList{"error|起動エラー|設定フォルダを作れません"});
}

TEST(Startup, ARunThatEndsNormallyKeepsItsCodeAndShowsNothing) {
    FakeServices fake;
    EXPECT_EQ(orvane::run_or_report(fake, [] { return 3; }), 3);
    EXPECT_TRUE(fake.prompts.isEmpty());
}
