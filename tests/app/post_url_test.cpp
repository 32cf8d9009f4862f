/*
 * Checks the posting link built from a settings record against a table, and the percent-encoding
 * of its text on its own.
 */
#include <gtest/gtest.h>

#include "app/post_url.h"

using orvane::Config;

TEST(PostUrl, PrefillsTextOnlyForThePostingIntent) {
    const struct {
        Config cfg;
        // nullopt means no link at all, which a URL of nothing but spaces gives, the full-width
        // one included; a missing, null or empty URL falls back to the posting address.
        std::optional<std::string> expected;
    } cases[] = {
        {Config::object(), "https://x.com/intent/post"},
        {{{"post_url", nullptr}, {"default_tweet", "a b"}}, "https://x.com/intent/post?text=a%20b"},
        {{{"post_url", ""}, {"default_tweet", "\n"}}, "https://x.com/intent/post?text=%0A"},
        {{{"post_url", " https://x.com/intent/post?lang=ja "}, {"default_tweet", "a b"}},
         "https://x.com/intent/post?lang=ja&text=a%20b"},
        {{{"post_url", "https://x.com/intent/post?text=hi"}, {"default_tweet", "a"}},
         "https://x.com/intent/post?text=hi"},
        {{{"post_url", "https://example.com/share"}, {"default_tweet", "a"}}, "https://example.com/share"},
        {{{"post_url", " \u3000 "}, {"default_tweet", "a"}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(orvane::build_post_url(c.cfg), c.expected) << c.cfg.dump();
}

TEST(PostUrl, EncodesEveryByteOutsideTheSafeSet) {
    EXPECT_EQ(orvane::percent_encode("azAZ09_.-~/"), "azAZ09_.-~/");
    // あ is three bytes in UTF-8, E3 81 82, and each is escaped on its own.
    EXPECT_EQ(orvane::percent_encode(" \n&#+?=あ"), "%20%0A%26%23%2B%3F%3D%E3%81%82");
}
