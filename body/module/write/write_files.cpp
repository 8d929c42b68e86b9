/*
 * Puts bytes on the disk and reads them back, turning every failure into an AppException through
 * fail(). The replacing functions go through QSaveFile or SafeSave, so the old file stays until
 * the commit; append works on the file itself and syncs before returning.
 */
#include "module/write/write_files.h"

#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw AppException(what + path + QStringLiteral("（") + reason + QStringLiteral("）"));
}

} // namespace

namespace WriteFiles {

void replace(const QString &path, const std::function<void(QIODevice &out)> &write)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("无法创建文件夹："), folder, QStringLiteral("mkpath"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("无法写入文件："), path, file.errorString());
    // The callback may throw midway; the target must then stay untouched and the caller still get
    // the original exception.
    try {
        write(file);
    } catch (...) {
        file.cancelWriting();
        file.commit(); // refused after the cancel; drops the temporary file
        throw;
    }
    // An empty text means success; anything else is the reason put into the message.
    const QString failure = SafeSave::commit(file);
    if (!failure.isEmpty())
        fail(QStringLiteral("无法写入文件："), path, failure);
}

void replace(const QString &path, const QByteArray &bytes)
{
    const QString failure = SafeSave::write(path, bytes);
    if (!failure.isEmpty())
        fail(QStringLiteral("无法写入文件："), path, failure);
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Checked first because opening for append would create a missing file.
    if (!file.exists())
        fail(QStringLiteral("文件不存在："), path, QStringLiteral("append"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(QStringLiteral("无法写入文件："), path, file.errorString());
    // The order matters: Qt's buffer has to be flushed before the handle can be synced.
    if (file.write(bytes) != bytes.size() || !file.flush() || !SafeSave::syncToDisk(file.handle()))
        fail(QStringLiteral("无法写入文件："), path, file.errorString());
}

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取文件："), path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll cannot report an error itself, so a partial read shows only here.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("无法读取文件："), path, file.errorString());
    return bytes;
}

} // namespace WriteFiles
