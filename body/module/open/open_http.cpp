/*
 * Builds provider addresses and sends single requests whose answers must be JSON objects. get and
 * post both end in send, which checks the address, waits for the reply and turns each failure it
 * detects into an AppException.
 */
#include "module/open/open_http.h"

#include "util/app_exception.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

bool isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

OpenHttp::OpenHttp(QObject *parent)
    : QObject(parent)
    , _manager(new QNetworkAccessManager(this))
{ }

QUrl OpenHttp::address(
    const QString &host, const QString &path, const Params &params, const QString &fragment)
{
    QString base = host.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString query;
    for (const auto &[key, value] : params) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // Encoding keeps separators inside a value from splitting the query: "a&b=c" becomes
        // "a%26b%3Dc".
        query += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QString text = base + path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + query;
    if (!fragment.isEmpty())
        text += QLatin1Char('#') + fragment;
    // Strict mode makes malformed text an invalid URL, which send refuses. The path and fragment
    // are added as given.
    return QUrl(text, QUrl::StrictMode);
}

QCoro::Task<QJsonObject> OpenHttp::get(QUrl url, QString failureText)
{
    auto sending = send(std::move(url), false, std::move(failureText));
    co_return co_await std::move(sending);
}

QCoro::Task<QJsonObject> OpenHttp::post(QUrl url, QString failureText)
{
    auto sending = send(std::move(url), true, std::move(failureText));
    co_return co_await std::move(sending);
}

QCoro::Task<QJsonObject> OpenHttp::send(QUrl url, bool post, QString failureText)
{
    if (!url.isValid() || url.host().isEmpty() || !isAllowed(url))
        throw AppException(failureText);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed only to the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The coroutine may resume from within the reply's own signal, so the reply is released with
    // deleteLater instead of a direct delete.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        post ? _manager->post(request, QByteArray()) : _manager->get(request),
        [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64) {
        if (received > maxAnswerBytes) {
            // Set before abort, which finishes the reply and ends the wait below. The status may
            // already be 200 by then, so the flag is what marks the failure.
            tooLarge = true;
            raw->abort();
        }
    });
    if (!reply->isFinished())
        co_await qCoro(raw).waitForFinished();
    // No status means that no HTTP answer came, as after a refused connection or an early timeout.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge || !status.isValid())
        throw AppException(failureText);
    if (status.toInt() != 200) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw AppException(reason.isEmpty() ? failureText : reason);
    }
    // A body cut off midway doesn't parse, so it also ends in failureText.
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        throw AppException(failureText);
    co_return document.object();
}
