#include "dialogs/settings/url_probe.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace orvane {
namespace {

UrlProbe outcome_of(const QNetworkReply& reply, int timeout_ms) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The transfer time-out aborts the request; Qt then only says "canceled".
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return {status, QString("no answer within %1 s (timed out)").arg(timeout_ms / 1000.0)};
    if (reply.error() != QNetworkReply::NoError) return {status, reply.errorString()};
    if (status < 200 || status > 299) return {status, QString("HTTP %1").arg(status)};
    return {status, {}};
}

}  // namespace

UrlProbe probe_url(const QUrl& url, HttpMethod method, int timeout_ms) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    request.setTransferTimeout(timeout_ms);
    // Every redirect is followed, like a browser would, so the final status is the one reported.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    std::unique_ptr<QNetworkReply> reply(method == HttpMethod::Head ? manager.head(request) : manager.get(request));
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), &QNetworkReply::redirectAllowed);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome_of(*reply, timeout_ms);
}

}  // namespace orvane
