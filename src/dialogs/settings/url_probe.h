#pragma once

#include <QString>

class QUrl;

namespace orvane {

enum class HttpMethod { Head, Get };

// The final answer to one request: its status code, or why there is none.
struct UrlProbe {
    int status = 0;
    QString error;  // empty when a 2xx status arrived
    bool reachable() const { return error.isEmpty(); }
};

// Sends one request with the browser-like User-Agent "Mozilla/5.0", follows
// redirects and takes the final response's status as soon as its headers
// arrive, without reading the body. A status outside 200-299, a failed
// connection and no final status within `timeout_ms` are failures. Blocks
// user input meanwhile; other events keep running.
UrlProbe probe_url(const QUrl& url, HttpMethod method, int timeout_ms);

}  // namespace orvane
