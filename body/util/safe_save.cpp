#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString dropped(QFile &file, QString reason)
{
    file.close();
    file.remove();
    return reason.isEmpty() ? QStringLiteral("short write") : reason;
}

} // namespace

namespace SafeSave {

bool syncToDisk(int handle)
{
    if (handle < 0)
        return true; // not a plain file: nothing to sync
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#elif defined(Q_OS_DARWIN)
    return ::fsync(handle) == 0;
#else
    // The data and what is needed to read it back (its size); not the times.
    return ::fdatasync(handle) == 0;
#endif
}

QString commit(QSaveFile &file)
{
    if (!file.isOpen())
        return QStringLiteral("file not open: ") + file.fileName();
    QString reason;
    if (file.error() != QFileDevice::NoError)
        reason = file.errorString();
    else if (!file.flush())
        reason = file.errorString();
    else if (!syncToDisk(file.handle()))
        reason = qt_error_string(errno);
    if (reason.isEmpty()) {
        if (file.commit())
            return QString();
        return file.errorString();
    }
    file.cancelWriting();
    file.commit(); // refused after the cancel; drops the temporary file
    return reason;
}

QString write(
    const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    // A link is followed: the file it points to is replaced, the link stays.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder ") + folder;
    // As QSaveFile does: a file the user may not write stays, and a replaced file keeps its
    // permissions. Unlike QSaveFile, the bytes are synced once, and that sync is checked.
    const bool exists = target.exists();
    if (exists && !target.isWritable())
        return QStringLiteral("existing file %1 is not writable").arg(target.filePath());
    QFile file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        file.setFileName(target.filePath() + QStringLiteral(".tmp")
            + QString::number(QRandomGenerator::global()->generate(), 36));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(file.fileName()))
            return file.errorString();
    }
    if (!file.isOpen())
        return QStringLiteral("no free temporary name beside ") + target.filePath();
    if (permissions) {
        if (!file.setPermissions(*permissions))
            return dropped(file, file.errorString());
    } else if (exists) {
        file.setPermissions(target.permissions()); // as far as the file system keeps them
    }
    if (file.write(bytes) != bytes.size() || !file.flush())
        return dropped(file, file.errorString());
    if (!syncToDisk(file.handle()))
        return dropped(file, qt_error_string(errno));
    file.close();
    std::error_code error;
    std::filesystem::rename(nativePath(file.fileName()), nativePath(target.filePath()), error);
    if (error) {
        file.remove();
        return QString::fromStdString(error.message());
    }
    return QString();
}

} // namespace SafeSave
