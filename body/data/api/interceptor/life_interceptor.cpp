/*
 * Serves answers from disk and stores new ones there. onRequest derives a file path from the
 * account, URL and body, notes it in the extras under "file" and resolves the call from that file
 * while its expiry allows. On a miss the request passes on, and onResponse takes the path back
 * from the answer's request, so it stores nothing if the extras did not travel along.
 */
#include "data/api/interceptor/life_interceptor.h"

#include "data/api/api_account.h"
#include "tool/log/common_log.h"
#include "util/cryptos.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Only successful answers are kept: a kept refusal (403 before the replay, 401, 402) would be served
// again and again, each time ending the login or forgetting the short token.
bool isSuccessEnvelope(const Json &data)
{
    if (!data.is_object())
        return false;
    // A missing or null code counts as success. The text "200" does not, because JSON values of
    // different types are unequal.
    const auto code = data.find("code");
    return code == data.end() || code->is_null() || *code == 200;
}

} // namespace

LifeInterceptor::LifeInterceptor(ApiSetup setup)
    : _setup(std::move(setup))
{ }

QString LifeInterceptor::cacheFile(const ApiRequest &request) const
{
    const qint64 uid = _setup.account ? _setup.account->uid() : 0;
    const QString body = request.body ? QString::fromStdString(request.body->dump()) : QStringLiteral("null");
    // Hashing gives a short name without path characters. The body is used as it stands now, so
    // pages 1 and 2 get separate files, and a body already signed would get a new key in each time
    // window.
    const QString key = Cryptos::md5Text(
        QString::number(uid) + QLatin1Char('@') + request.url.toString() + QLatin1Char('-') + body);
    return QDir(_setup.cacheDir).filePath(QStringLiteral("lifecycle/") + key);
}

QCoro::Task<ApiNext> LifeInterceptor::onRequest(ApiRequest &request)
{
    if (!request.hasExtra("lifecycle") || _setup.cacheDir.isEmpty())
        co_return ApiNext::pass();
    const QString path = cacheFile(request);
    // Set before the file is opened, so that a miss also leaves the path for onResponse.
    request.extras["file"] = path.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return ApiNext::pass();
    const QByteArray head = file.read(4);
    if (head.size() < 4)
        co_return ApiNext::pass();
    const quint32 expiry = qFromBigEndian<quint32>(head.constData());
    // The clock is divided down to seconds: expiry 1000 still holds at 1000999 and has passed at
    // 1001000.
    if (qint64(expiry) < _setup.now() / 1000) {
        file.close();
        file.remove();
        co_return ApiNext::pass();
    }
    // The extras are not copied, so this answer has no "file" entry and onResponse would not write
    // it back.
    ApiAnswer answer;
    answer.request.path = request.path;
    answer.request.url = request.url;
    answer.request.rawBytes = request.rawBytes;
    answer.bytes = file.readAll();
    if (!request.rawBytes) {
        std::optional<Json> data
            = JsonFields::parseOutside(std::string_view(answer.bytes.constData(), answer.bytes.size()));
        // Only envelopes are kept; anything else is a damaged file.
        if (!data || !data->is_object())
            co_return ApiNext::pass();
        answer.data = std::move(*data);
        answer.dataIsJson = true;
    }
    co_return ApiNext::resolve(std::move(answer));
}

QCoro::Task<ApiNext> LifeInterceptor::onResponse(ApiAnswer &answer)
{
    const QByteArray header = answer.header("lifecycle");
    auto file = answer.request.extras.find("file");
    if (header.isEmpty() || file == answer.request.extras.end() || !file->is_string())
        co_return ApiNext::pass();
    bool ok = false;
    // The expiry must fit the 4-byte head, 0 to 4294967295; otherwise the answer is not kept.
    const qint64 expiry = header.trimmed().toLongLong(&ok);
    if (!ok || expiry < 0 || expiry > qint64(std::numeric_limits<quint32>::max()))
        co_return ApiNext::pass();
    // Stays empty for a refusal or for non-JSON text, which ends the storing below.
    QByteArray content;
    if (answer.request.rawBytes)
        content = answer.bytes;
    else if (answer.dataIsJson && isSuccessEnvelope(answer.data))
        content = QByteArray::fromStdString(answer.data.dump());
    if (content.isEmpty())
        co_return ApiNext::pass();
    const QString path = QString::fromStdString(file->get<std::string>());
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(expiry), head.data());
    const QString failure = SafeSave::write(path, head + content);
    // A failed write is only logged; the caller still gets the answer.
    if (!failure.isEmpty())
        CommonLog::logWarn(QStringLiteral("LifeInterceptor: cannot keep the answer in ") + path
            + QStringLiteral(" (") + failure + QStringLiteral(")"));
    co_return ApiNext::pass();
}
