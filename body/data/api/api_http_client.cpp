#include "data/api/api_http_client.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QTimer>

namespace {

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Json decodeJson(const QByteArray &bytes, bool &ok)
{
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    ok = !value.is_discarded();
    return ok ? value : Json();
}

} // namespace

ApiHttpClient::ApiHttpClient(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _manager(new QNetworkAccessManager(this))
{ }

ApiHttpClient::~ApiHttpClient() = default;

void ApiHttpClient::addInterceptor(std::unique_ptr<ApiInterceptor> interceptor)
{
    _interceptors.push_back(std::move(interceptor));
}

QCoro::Task<ApiAnswer> ApiHttpClient::fetch(ApiRequest request)
{
    for (auto &stage : _interceptors) {
        ApiNext next = co_await stage->onRequest(request);
        if (next.kind == ApiNext::Kind::resolve)
            co_return std::move(*next.answer);
        if (next.kind == ApiNext::Kind::reject)
            throw ApiHttpError(ApiHttpError::Type::cancel, request, next.message);
    }
    std::optional<ApiAnswer> answer;
    std::optional<ApiHttpError> failure;
    try {
        answer = co_await send(request);
    } catch (const ApiHttpError &error) {
        failure = error;
    }
    if (failure) {
        for (auto &stage : _interceptors)
            stage->onError(*failure);
        throw *failure;
    }
    for (auto &stage : _interceptors) {
        ApiNext next = co_await stage->onResponse(*answer);
        if (next.kind == ApiNext::Kind::resolve)
            co_return std::move(*next.answer);
    }
    co_return std::move(*answer);
}

QCoro::Task<ApiAnswer> ApiHttpClient::send(ApiRequest request)
{
    using Type = ApiHttpError::Type;
    const QUrl url = request.url;
    if (!url.isValid() || url.host().isEmpty())
        throw ApiHttpError(Type::other, request, QStringLiteral("服务地址未配置"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopback(url.host())))
        throw ApiHttpError(Type::other, request, QStringLiteral("服务地址必须使用HTTPS"));
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw ApiHttpError(Type::cancel, request, request.cancelToken->message());

    QNetworkRequest net(url);
    QMap<QByteArray, QByteArray> headers = _options.headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        net.setRawHeader(it.key(), it.value());
    QByteArray payload;
    if (request.body) {
        payload = QByteArray::fromStdString(request.body->dump());
        net.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    }
    // Redirects stay on the service's own origin, so the Token header never reaches another host.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        _manager->post(net, payload), [](QNetworkReply *r) { r->deleteLater(); });
    enum class Stop { none, connect, send, receive, cancel } stop = Stop::none;
    QTimer connectTimer, sendTimer, receiveTimer;
    for (QTimer *timer : {&connectTimer, &sendTimer, &receiveTimer})
        timer->setSingleShot(true);
    auto abortFor = [&stop, r = reply.get()](Stop why) {
        if (stop == Stop::none)
            stop = why;
        r->abort();
    };
    connect(&connectTimer, &QTimer::timeout, reply.get(), [&] { abortFor(Stop::connect); });
    connect(&sendTimer, &QTimer::timeout, reply.get(), [&] { abortFor(Stop::send); });
    connect(&receiveTimer, &QTimer::timeout, reply.get(), [&] { abortFor(Stop::receive); });
    // The first bytes going out mean the connection stands; the request sent ends the send phase.
    connect(reply.get(), &QNetworkReply::uploadProgress, &connectTimer, [&](qint64 sent, qint64) {
        if (sent > 0)
            connectTimer.stop();
    });
    auto requestSent = [&] {
        connectTimer.stop();
        sendTimer.stop();
        if (_options.receiveTimeoutMs > 0 && !receiveTimer.isActive())
            receiveTimer.start(_options.receiveTimeoutMs);
    };
    connect(reply.get(), &QNetworkReply::requestSent, &sendTimer, requestSent);
    connect(reply.get(), &QNetworkReply::metaDataChanged, &sendTimer, requestSent);
    // The token may outlive this call: its connection ends with this frame.
    struct Disconnect
    {
        QMetaObject::Connection connection;
        ~Disconnect() { QObject::disconnect(connection); }
    } cancelConnection;
    if (request.cancelToken)
        cancelConnection.connection = connect(request.cancelToken.data(), &ApiCancelToken::cancelled,
            reply.get(), [&] { abortFor(Stop::cancel); });
    if (_options.connectTimeoutMs > 0)
        connectTimer.start(_options.connectTimeoutMs);
    if (_options.sendTimeoutMs > 0)
        sendTimer.start(_options.sendTimeoutMs);

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    connectTimer.stop();
    sendTimer.stop();
    receiveTimer.stop();

    switch (stop) {
    case Stop::connect:
        throw ApiHttpError(Type::connectTimeout, request, QStringLiteral("连接超时"));
    case Stop::send:
        throw ApiHttpError(Type::sendTimeout, request, QStringLiteral("发送超时"));
    case Stop::receive:
        throw ApiHttpError(Type::receiveTimeout, request, QStringLiteral("接收超时"));
    case Stop::cancel:
        throw ApiHttpError(
            Type::cancel, request, request.cancelToken ? request.cancelToken->message() : QString());
    case Stop::none:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        ApiHttpError error(Type::other, request, reply->errorString());
        error.networkError = reply->error();
        throw error;
    }
    ApiAnswer answer;
    answer.request = request;
    answer.statusCode = status.toInt();
    answer.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.headers = reply->rawHeaderPairs();
    answer.realUrl = reply->url();
    answer.bytes = reply->readAll();
    if (!request.rawBytes || !answer.isOk())
        answer.data = decodeJson(answer.bytes, answer.dataIsJson);
    if (!answer.isOk()) {
        ApiHttpError error(Type::response, request, QStringLiteral("HTTP %1").arg(*answer.statusCode));
        error.answer = std::move(answer);
        throw error;
    }
    co_return answer;
}
