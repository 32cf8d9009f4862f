#pragma once

#include <QString>

class QUrl;

namespace orvane {

enum class HttpMethod { Head, Get };

// The final answer to one request: its status code, or why there is none.
struct UrlProbe {
    int status = 0;
    QString error;  // empty when a 2xx status arrived; in Japanese otherwise
    bool out_of_time = false;  // the deadline passed before an answer
    bool reachable() const { return error.isEmpty(); }
};

// How many redirects a request follows before it gives up.
inline constexpr int MAX_REDIRECTS = 10;

// Sends one request with the browser-like User-Agent "Mozilla/5.0" and
// follows its redirects, each hop requested once, to the final response,
// whose status counts as soon as its headers arrive: the body is not read.
// A status outside 200-299, a failed connection, a redirect back to a URL
// already requested (a loop), more than MAX_REDIRECTS redirects, a redirect
// to anything but http or https, and no final status within `timeout_ms`
// for the whole chain are failures. Blocks user input meanwhile; other
// events, painting included, keep running.
UrlProbe probe_url(const QUrl& url, HttpMethod method, int timeout_ms);

// A HEAD request and, when that finds nothing, a GET (servers that refuse
// HEAD), both within one `timeout_ms` in all.
UrlProbe check_url(const QUrl& url, int timeout_ms);

}  // namespace orvane
