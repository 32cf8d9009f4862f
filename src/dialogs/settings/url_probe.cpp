#include "dialogs/settings/url_probe.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QTimer>

#include <memory>
#include <optional>

namespace orvane {
namespace {

UrlProbe outcome_of(const QNetworkReply& reply, std::optional<int> final_status, bool timed_out, int timeout_ms) {
    const int status = final_status.value_or(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (timed_out && !final_status)
        return {status, QString("%1 秒以内に応答がありません (timed out)").arg(timeout_ms / 1000.0)};
    if (!final_status && reply.error() != QNetworkReply::NoError) return {status, reply.errorString()};
    if (status < 200 || status > 299) {
        const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return {status, QString("HTTP %1 %2").arg(status).arg(phrase).trimmed()};
    }
    return {status, {}};
}

}  // namespace

UrlProbe probe_url(const QUrl& url, HttpMethod method, int timeout_ms) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    // Every redirect is followed, like a browser would, so the final status is the one reported.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    std::unique_ptr<QNetworkReply> reply(method == HttpMethod::Head ? manager.head(request) : manager.get(request));
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), &QNetworkReply::redirectAllowed);
    // The status is all we want: once the final response's headers are in,
    // the body (which may be large or never end) is not waited for.
    std::optional<int> final_status;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool redirect = reply->hasRawHeader("Location") && status.toInt() / 100 == 3;
        if (!status.isValid() || redirect) return;
        final_status = status.toInt();
        reply->abort();
    });
    // One bound for the whole request, however slowly the bytes trickle in.
    bool timed_out = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        timed_out = true;
        reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout_ms);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome_of(*reply, final_status, timed_out, timeout_ms);
}

}  // namespace orvane
