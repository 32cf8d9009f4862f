/*
 * Finds out whether a URL answers with a 2xx status, using Qt's network classes but returning only
 * when the answer is known. check_url() tries HEAD and then GET, probe_until() walks one chain of
 * redirects, and request_once() makes a single request and waits for it in a local event loop.
 * Each request reports back as a Hop, from which probe_until() decides whether to go on. One
 * deadline is passed down through all of them, so every hop uses up time that the later ones no
 * longer have.
 */
#include "dialogs/settings/url_probe.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace orvane {
namespace {

// One response: a redirect to follow, a final status, or a failure.
struct Hop {
    int status = 0;
    QUrl location;  // set for a redirect
    // Empty when a status came in, even a 404; judging the status is left to probe_until().
    QString error;
    bool out_of_time = false;
};

// Dividing by a real keeps fractions: 1500 ms reads as 1.5, 5000 ms as 5.
QString timed_out_text(int timeout_ms) {
    return QString("%1 秒以内に応答がありませんでした").arg(timeout_ms / 1000.0);
}

// Covers failures that Qt reports itself; when our own timer ran out, timed_out_text() is used
// instead. Errors not listed show their number.
QString network_error_text(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return "サーバーに接続を拒否されました";
    case QNetworkReply::RemoteHostClosedError: return "応答の前にサーバーが接続を閉じました";
    case QNetworkReply::HostNotFoundError: return "サーバーが見つかりません (ホスト名を解決できません)";
    case QNetworkReply::TimeoutError: return "接続がタイムアウトしました";
    case QNetworkReply::SslHandshakeFailedError: return "安全な接続 (SSL/TLS) を確立できません。証明書を確認できませんでした";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return "ネットワークに接続されていません";
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return "プロキシ経由で接続できません";
    case QNetworkReply::ProtocolUnknownError: return "この形式の URL には対応していません";
    default: return QString("通信に失敗しました (エラー番号 %1)").arg(int(error));
    }
}

// Requests `url` once, without following a redirect, and ends as soon as the
// response's headers are in.
Hop request_once(QNetworkAccessManager& manager, const QUrl& url, HttpMethod method, QDeadlineTimer deadline,
                 int timeout_ms) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    // Redirects come back as plain responses, so that probe_until() can check each target's
    // scheme, spot loops and count them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(method == HttpMethod::Head ? manager.head(request) : manager.get(request));

    Hop hop;
    bool answered = false;
    // Takes the status once a final (not 1xx) one is in.
    auto take_status = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The attribute is invalid until a response has arrived, and `answered` keeps the first
        // final status from being taken twice.
        if (answered || !status.isValid() || status.toInt() < 200) return false;
        answered = true;
        hop.status = status.toInt();
        // A relative target is resolved against the URL just requested: "/b" answered to "/a"
        // means "/b" on the same host. A 3xx without the header, such as 304, leaves `location`
        // empty and so counts as final.
        if (hop.status / 100 == 3 && reply->hasRawHeader("Location"))
            hop.location = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        return true;
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        if (take_status()) reply->abort();  // the status is all we want; the body may be large or never end
    });
    bool timed_out = false;
    QTimer timer;
    timer.setSingleShot(true);
    // abort() makes the reply emit finished, which ends the loop below; the flag tells this abort
    // from other failures.
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&] {
        timed_out = true;
        reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only what is left of the shared deadline: of 5000 ms with 3200 already spent, this hop gets
    // 1800. With nothing left the timer fires as soon as the loop runs.
    timer.start(std::max<qint64>(0, deadline.remainingTime()));
    // A reply that has already finished won't emit the signal again, and the loop would have
    // nothing to end it.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The status goes before the error, since Qt also reports an error for our own abort() and for
    // statuses like 404. The second look catches a status that no metaDataChanged handler took.
    if (answered || take_status()) return hop;
    hop.error = timed_out ? timed_out_text(timeout_ms) : network_error_text(reply->error());
    hop.out_of_time = timed_out;
    return hop;
}

UrlProbe probe_until(const QUrl& url, HttpMethod method, QDeadlineTimer deadline, int timeout_ms) {
    QNetworkAccessManager manager;
    QSet<QUrl> requested;
    QUrl next = url;
    for (int redirects = 0;; ++redirects) {
        // The fragment is never sent to the server, so "/a#x" and "/a#y" are the same request.
        requested.insert(next.adjusted(QUrl::RemoveFragment));
        const Hop hop = request_once(manager, next, method, deadline, timeout_ms);
        if (!hop.error.isEmpty()) return {hop.status, hop.error, hop.out_of_time};
        if (hop.location.isEmpty()) {
            if (hop.status >= 200 && hop.status <= 299) return {hop.status, {}};
            return {hop.status, QString("サーバーが HTTP %1 を返しました").arg(hop.status)};
        }
        const QString hop_text = QString("HTTP %1 → %2").arg(hop.status).arg(hop.location.toString());
        // QUrl keeps schemes in lower case, so "HTTPS" in a header passes this comparison too.
        if (hop.location.scheme() != "http" && hop.location.scheme() != "https")
            return {hop.status, "http・https 以外へのリダイレクトです (" + hop_text + ")"};
        if (requested.contains(hop.location.adjusted(QUrl::RemoveFragment)))
            return {hop.status, "リダイレクトが循環しています (" + hop_text + ")"};
        // `redirects` counts those already followed. With a limit of 10 the chain may make 11
        // requests, and a redirect from the eleventh fails here.
        if (redirects == MAX_REDIRECTS)
            return {hop.status, QString("リダイレクトが %1 回を超えました").arg(MAX_REDIRECTS)};
        if (deadline.hasExpired()) return {hop.status, timed_out_text(timeout_ms), true};
        next = hop.location;
    }
}

}  // namespace

UrlProbe probe_url(const QUrl& url, HttpMethod method, int timeout_ms) {
    return probe_until(url, method, QDeadlineTimer(timeout_ms), timeout_ms);
}

UrlProbe check_url(const QUrl& url, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    const UrlProbe head = probe_until(url, HttpMethod::Head, deadline, timeout_ms);
    // After a timeout there is no time left for a second try. After any other failure the GET's
    // result replaces the HEAD's, message included.
    if (head.reachable() || head.out_of_time) return head;
    return probe_until(url, HttpMethod::Get, deadline, timeout_ms);
}

}  // namespace orvane
