/*
 * Uploads a local picture in a fixed order: read and check the file, ask the app service for a
 * token, put the bytes into the store the token names, and join the token's link and key into the
 * address. A file that fails its check therefore costs no request. The work runs in a static
 * coroutine with its own copy of the services, so it does not depend on the manager staying alive.
 */
#include "module/resource/resource_manager.h"

#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "module/resource/object_store_client.h"
#include "util/app_exception.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file's bytes, read only when it is within the limit (also when it grows while it is read).
QByteArray readWithinLimit(const QString &file)
{
    ResourceManager::checkUploadSize(file);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + QFileInfo(file).fileName());
    // Asks for one byte beyond the limit: a file that grew since the size check yields 20971521
    // bytes and is refused, while one of exactly 20971520 passes.
    QByteArray bytes = input.read(ResourceManager::maxUploadBytes + 1);
    if (bytes.size() > ResourceManager::maxUploadBytes)
        throw AppException(ResourceManager::tooLargeMessage());
    // A read that breaks off can return a shorter array, so the error state is checked before the
    // bytes count as the whole file.
    if (input.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("无法读取文件：") + QFileInfo(file).fileName());
    return bytes;
}

} // namespace

ResourceManager::Services ResourceManager::Services::standard()
{
    Services services;
    // The api is looked up when an upload calls this hook, not when the services are built.
    services.api = []() -> AppApi & { return ::api().app(); };
    return services;
}

QString ResourceManager::tooLargeMessage()
{
    // Shifting by 20 turns bytes into whole megabytes: 20971520 gives 20.
    return QStringLiteral("图片不能超过%1MB").arg(maxUploadBytes >> 20);
}

ResourceManager::ResourceManager(Services services)
    : _services(std::move(services))
{ }

qint64 ResourceManager::typeCode(ResourceType type)
{
    return type == ResourceType::avatar ? 1 : 21;
}

void ResourceManager::checkUploadSize(const QString &file)
{
    const QFileInfo info(file);
    // A folder exists too but is no file, so it gets the same message as a missing path.
    if (!info.exists() || !info.isFile())
        throw AppException(QStringLiteral("文件不存在：") + info.fileName());
    if (!info.isReadable())
        throw AppException(QStringLiteral("无法读取文件：") + info.fileName());
    if (info.size() > maxUploadBytes)
        throw AppException(tooLargeMessage());
}

QString ResourceManager::contentType(const QString &file)
{
    // Just the part after the last dot counts, in any case: "a.b.PNG" is a PNG. The content is not
    // examined, and unknown endings fall through to the general binary type.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (suffix == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (suffix == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    return QStringLiteral("application/octet-stream");
}

QCoro::Task<QString> ResourceManager::upload(ResourceType type, QString file) const
{
    // Not a coroutine itself: it hands copies to run, whose frame keeps them until the upload
    // ends.
    return run(_services, type, std::move(file));
}

QCoro::Task<QString> ResourceManager::run(Services services, ResourceType type, QString file)
{
    const QByteArray bytes = readWithinLimit(file);
    const QString name = QFileInfo(file).fileName();
    const qint64 code = typeCode(type);
    AppApi &app = services.api();
    // The service sees the bare file name, not the local path; the name in the store is the
    // token's key.
    const UploadTokenDto token = co_await app.getUploadToken(code, name);
    // The client lives in this coroutine's frame, so it stays valid until putObject has finished.
    ObjectStoreClient client({token.endpoint, token.region, token.bucket, token.secretId, token.secretKey},
        {services.transferTimeoutMs, [now = services.now] { return now(); }});
    const QString mime = contentType(file);
    co_await client.putObject(token.key, bytes, mime);
    const QString address = token.link + token.key;
    co_return address;
}
