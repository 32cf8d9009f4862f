// The network side of the URL check: one request, its redirects, its deadline.
#include <gtest/gtest.h>

#include <QUrl>

#include <string>

#include "dialogs/settings/url_probe.h"
#include "support/loopback_server.h"

using orvane::HttpMethod;
using orvane::UrlProbe;

namespace {

// HEAD and a 300 ms deadline for the tests of a single probe; the deadline comes back in the error
// text as 0.3 秒, so the two must change together.
UrlProbe probe(const QString& url, HttpMethod method = HttpMethod::Head) {
    return orvane::probe_url(QUrl(url), method, 300);
}

}  // namespace

TEST(UrlProbe, StatusCountsAsSoonAsTheHeadersArrive) {
    // The headers announce 100000000 bytes of body and the drip is a single x, so the body cannot
    // be complete within 300 ms; only a probe that settles on the status and headers can succeed.
    TricklingServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n", "x");
    const UrlProbe answer = probe(server.url());
    EXPECT_TRUE(answer.reachable()) << answer.error.toStdString();
    EXPECT_EQ(answer.status, 200);
}

// Headers that never end: the request still ends at its deadline.
TEST(UrlProbe, EndlessHeadersEndAtTheDeadline) {
    TricklingServer server("HTTP/1.1 200 OK\r\n", "X-Pad: x\r\n");
    EXPECT_EQ(probe(server.url()).error, "0.3 秒以内に応答がありませんでした");
}

TEST(UrlProbe, RedirectsAreFollowedOnceEachToTheFinalAnswer) {
    for (int hops : {1, 2, 3, 5, orvane::MAX_REDIRECTS}) {
        LoopbackServer server(redirecting);
        const UrlProbe answer = probe(server.url(("/hop/" + std::to_string(hops)).c_str()));
        EXPECT_TRUE(answer.reachable()) << hops << ": " << answer.error.toStdString();
        EXPECT_EQ(answer.status, 200) << hops;
        QStringList expected;
        // A chain of n hops takes n + 1 requests: for 2 hops /hop/2, /hop/1 and /hop/0, in that
        // order and without repeats.
        for (int n = hops; n >= 0; --n) expected << QString("HEAD /hop/%1 Mozilla/5.0").arg(n);
        EXPECT_EQ(server.requests, expected) << hops;
    }
}

TEST(UrlProbe, RedirectLoopsAndEndlessChainsAreReportedAsSuch) {
    const struct {
        const char* path;
        QString reason;
        QStringList hops;
    } cases[] = {
        {"/loop/a", "リダイレクトが循環しています (HTTP 302 → ", {"/loop/a", "/loop/b"}},
        {"/away/0", "リダイレクトが 10 回を超えました", [] {
             QStringList paths;
             // The first request and each redirect followed make MAX_REDIRECTS + 1 paths; with the
             // limit of 10 that the reason names, /away/0 to /away/10.
             for (int n = 0; n <= orvane::MAX_REDIRECTS; ++n) paths << QString("/away/%1").arg(n);
             return paths;
         }()},
    };
    for (const auto& c : cases)
        for (const auto& [method, name] : {std::pair{HttpMethod::Head, "HEAD"}, {HttpMethod::Get, "GET"}}) {
            LoopbackServer server(redirecting);
            const UrlProbe answer = probe(server.url(c.path), method);
            // Only the beginning is compared, because the loop's reason goes on after the arrow.
            EXPECT_TRUE(answer.error.startsWith(c.reason)) << answer.error.toStdString();
            QStringList expected;
            for (const QString& hop : c.hops) expected << QString("%1 %2 Mozilla/5.0").arg(name, hop);
            EXPECT_EQ(server.requests, expected) << c.path << " " << name;
        }
}

// HEAD first and GET where HEAD finds nothing, but one deadline for both: a
// server that never answers HEAD uses up the time, and no GET follows.
TEST(UrlCheck, HeadThenGetShareOneDeadline) {
    LoopbackServer silent_to_head([](const QByteArray& method, const QByteArray&) {
        return method == "HEAD" ? QByteArray() : response(200, "OK");
    });
    EXPECT_EQ(orvane::check_url(QUrl(silent_to_head.url("/")), 300).error, "0.3 秒以内に応答がありませんでした");
    EXPECT_EQ(silent_to_head.requests, QStringList{"HEAD / Mozilla/5.0"});

    // A 405 comes at once and so leaves time for the GET, whose 200 then decides the result.
    LoopbackServer refuses_head([](const QByteArray& method, const QByteArray&) {
        return method == "HEAD" ? response(405, "Method Not Allowed") : response(200, "OK");
    });
    const UrlProbe answer = orvane::check_url(QUrl(refuses_head.url("/")), 300);
    EXPECT_TRUE(answer.reachable()) << answer.error.toStdString();
    // The parentheses keep the commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(refuses_head.requests, (QStringList{"HEAD / Mozilla/5.0", "GET / Mozilla/5.0"}));
}
