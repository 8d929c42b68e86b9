#include "data/api/api_http_client.h"

#include "tool/device/network_failure.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>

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
    std::optional<Json> value = JsonFields::parseOutside(std::string_view(bytes.constData(), bytes.size()));
    ok = value.has_value();
    return ok ? std::move(*value) : Json();
}

// The body of one request. The network layer rewinds the body whenever it wants to send the request
// again after a connection ended; the first sending never rewinds it. Before any answer has begun the
// body refuses once the request went out (and always when it is empty, where nothing tells that it
// went out), so a call whose connection drops fails instead of reaching the server twice. After the
// answer has begun a rewind is allowed, but the body then reads as ended, so no second request can
// leave (a redirect that asks for the same request again, 307 or 308, is not followed either).
class OnceBody : public QIODevice
{
public:
    OnceBody(QByteArray bytes, QObject *parent)
        : QIODevice(parent)
        , _bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void markSent() { _sent = true; }
    void markAnswered() { _answered = true; }

    qint64 size() const override { return _bytes.size(); }
    bool reset() override { return seek(0); }
    bool seek(qint64 pos) override
    {
        // An empty body stays at 0 when it went out: every rewind of it counts as one.
        if (pos != 0 || (QIODevice::pos() == 0 && !_bytes.isEmpty()))
            return pos <= _bytes.size() && QIODevice::seek(pos);
        if (_answered) {
            _ended = true;
        } else if (_sent || _bytes.isEmpty()) {
            return false;
        }
        return QIODevice::seek(0);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = _ended ? 0 : qMin(maxSize, qint64(_bytes.size()) - QIODevice::pos());
        if (count <= 0)
            return -1;
        std::memcpy(data, _bytes.constData() + QIODevice::pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _bytes;
    bool _sent = false;
    bool _answered = false;
    bool _ended = false;
};

// Errors of the connection itself, not of the answer's status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ContentReSendError
        || (code >= 300 && code < 400);
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20) + QStringLiteral(" MB");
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

bool ApiHttpClient::isSecureOrLoopback(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()));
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
    if (!isSecureOrLoopback(url))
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
    net.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    // Redirects stay on the service's own origin, so the Token header never reaches another host.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    auto *body = new OnceBody(std::move(payload), nullptr);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        _manager->post(net, body), [](QNetworkReply *r) { r->deleteLater(); });
    body->setParent(reply.get());
    const qint64 limit = request.rawBytes ? _options.maxRawBytes : _options.maxJsonBytes;
    enum class Stop { none, connect, send, receive, cancel, tooLarge } stop = Stop::none;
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
    connect(reply.get(), &QNetworkReply::requestSent, body, &OnceBody::markSent);
    // An answer that has begun came from the server: a later failure cut it short.
    bool answerBegan = false;
    connect(reply.get(), &QNetworkReply::metaDataChanged, &sendTimer, [&] {
        requestSent();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            answerBegan = true;
            body->markAnswered();
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            abortFor(Stop::tooLarge);
    });
    bool redirected = false;
    connect(reply.get(), &QNetworkReply::redirected, &sendTimer, [&] { redirected = true; });
    connect(reply.get(), &QNetworkReply::downloadProgress, &sendTimer, [&](qint64 received, qint64) {
        if (received > 0)
            answerBegan = true;
        if (received > limit)
            abortFor(Stop::tooLarge);
    });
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
    case Stop::tooLarge:
        throw ApiHttpError(Type::other, request,
            QStringLiteral("响应数据过大（超过") + megabytes(limit) + QStringLiteral("）"));
    case Stop::none:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(reply->error()) && redirected)
        throw ApiHttpError(Type::other, request, QStringLiteral("服务要求重发请求，为免重复操作已取消"));
    if (isTransportError(reply->error()) && answerBegan) {
        // The connection ended inside the answer: what came is not the whole answer.
        throw ApiHttpError(
            Type::other, request, QStringLiteral("响应不完整：") + NetworkFailure::text(reply->error()));
    }
    if (!status.isValid() || isTransportError(reply->error())) {
        ApiHttpError error(Type::other, request, reply->errorString());
        // Dropped before any answer: the request may have been sent again, which this client refuses.
        error.networkError = reply->error() == QNetworkReply::ContentReSendError
            ? QNetworkReply::RemoteHostClosedError
            : reply->error();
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
