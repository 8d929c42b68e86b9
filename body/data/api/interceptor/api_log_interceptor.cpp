/*
 * Builds one text block per request, answer or failure and hands it to the print callback in a
 * single call. Each hook appends a title, then key-value lines, headers and body to the shared
 * buffer, and ends with flush, which empties it for the next block. No hook suspends between its
 * first append and the flush, so calls interleaved on one thread cannot mix their blocks. Header
 * values and JSON bodies pass through ApiLogMask before they are appended. The request and answer
 * are only read, and both coroutine hooks let the call go on.
 */
#include "data/api/interceptor/api_log_interceptor.h"

#include "data/api/interceptor/api_log_mask.h"

ApiLogInterceptor::ApiLogInterceptor(
    Print print, int connectTimeoutMs, int sendTimeoutMs, int receiveTimeoutMs)
    : _print(std::move(print))
    , _connectTimeoutMs(connectTimeoutMs)
    , _sendTimeoutMs(sendTimeoutMs)
    , _receiveTimeoutMs(receiveTimeoutMs)
{ }

void ApiLogInterceptor::printKV(const QString &key, const QString &value)
{
    _buffer += key + QStringLiteral(": ") + value + QLatin1Char('\n');
}

void ApiLogInterceptor::printAll(const QString &text)
{
    // Empty parts are kept: "a\n\nb" gives three lines, and an empty text still writes one blank
    // line.
    for (const QString &line : text.split(QLatin1Char('\n')))
        _buffer += line + QLatin1Char('\n');
}

void ApiLogInterceptor::flush()
{
    // Calling an empty std::function would throw. The buffer is cleared either way, so without a
    // callback it does not grow.
    if (_print)
        _print(_buffer);
    _buffer.clear();
}

void ApiLogInterceptor::printResponse(const ApiAnswer &answer)
{
    printKV(QStringLiteral("uri"), answer.request.url.toString());
    printKV(QStringLiteral("statusCode"),
        answer.statusCode ? QString::number(*answer.statusCode) : QStringLiteral("null"));
    if (answer.realUrl.isValid() && answer.realUrl != answer.request.url)
        printKV(QStringLiteral("redirect"), answer.realUrl.toString());
    _buffer += QStringLiteral("headers:\n");
    // Groups repeated headers under their lower-case name: "Vary: a" and "vary: b" become one
    // entry holding a and b in the order they came. The map also sorts the output by name.
    QMap<QByteArray, QList<QByteArray>> grouped;
    for (const auto &[name, value] : answer.headers)
        grouped[name.toLower()].append(value);
    for (auto it = grouped.cbegin(); it != grouped.cend(); ++it) {
        // A secret group shows a single mask, however many values it holds.
        QString value = ApiLogMask::isSecretHeader(it.key()) ? ApiLogMask::mask
                                                             : QString::fromUtf8(it.value().join("\r\n\t"));
        _buffer += QLatin1Char(' ') + QString::fromUtf8(it.key()) + QStringLiteral(": ") + value
            + QLatin1Char('\n');
    }
    _buffer += QStringLiteral("Response Text:\n");
    // Parsed JSON is masked by key, with false so that an answer's "code" stays readable. Raw
    // bytes show only their size, such as "<2048 bytes>", and other text is masked by pattern.
    if (answer.dataIsJson)
        printAll(QString::fromStdString(ApiLogMask::masked(answer.data, false).dump(2)));
    else if (answer.request.rawBytes)
        printAll(QStringLiteral("<%1 bytes>").arg(answer.bytes.size()));
    else
        printAll(ApiLogMask::maskedText(QString::fromUtf8(answer.bytes)));
}

QCoro::Task<ApiNext> ApiLogInterceptor::onRequest(ApiRequest &request)
{
    _buffer += QStringLiteral("*** Request ***\n");
    printKV(QStringLiteral("uri"), request.url.toString());
    printKV(QStringLiteral("method"), QStringLiteral("POST"));
    // The timeouts below are the constructor's numbers and are only printed here, so they tell the
    // truth only if the client was given the same ones.
    printKV(
        QStringLiteral("responseType"), request.rawBytes ? QStringLiteral("bytes") : QStringLiteral("json"));
    printKV(QStringLiteral("followRedirects"), QStringLiteral("true"));
    printKV(QStringLiteral("connectTimeout"), QString::number(_connectTimeoutMs));
    printKV(QStringLiteral("sendTimeout"), QString::number(_sendTimeoutMs));
    printKV(QStringLiteral("receiveTimeout"), QString::number(_receiveTimeoutMs));
    printKV(QStringLiteral("receiveDataWhenStatusError"), QStringLiteral("true"));
    printKV(QStringLiteral("extra"), QString::fromStdString(request.extras.dump()));
    _buffer += QStringLiteral("headers:\n");
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        const QString value
            = ApiLogMask::isSecretHeader(it.key()) ? ApiLogMask::mask : QString::fromUtf8(it.value());
        _buffer += QLatin1Char(' ') + QString::fromUtf8(it.key()) + QStringLiteral(": ") + value
            + QLatin1Char('\n');
    }
    _buffer += QStringLiteral("data:\n");
    // Passing true also masks "code", which in a request body is a one-time code.
    printAll(request.body ? QString::fromStdString(ApiLogMask::masked(*request.body, true).dump(2))
                          : QStringLiteral("null"));
    _buffer += QLatin1Char('\n');
    flush();
    co_return ApiNext::pass();
}

QCoro::Task<ApiNext> ApiLogInterceptor::onResponse(ApiAnswer &answer)
{
    _buffer += QStringLiteral("*** Response ***\n");
    printResponse(answer);
    _buffer += QLatin1Char('\n');
    flush();
    co_return ApiNext::pass();
}

void ApiLogInterceptor::onError(const ApiHttpError &error)
{
    _buffer += QStringLiteral("*** ApiHttpError ***:\n");
    printKV(QStringLiteral("uri"), error.request().url.toString());
    printAll(error.message());
    // A failure without an answer ends after its message.
    if (error.answer)
        printResponse(*error.answer);
    _buffer += QLatin1Char('\n');
    flush();
}
