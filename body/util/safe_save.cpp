/*
 * Replaces files through QSaveFile, letting new content take the old file's place only after it
 * has been synced. write() prepares the folder and the temporary file, writes the bytes and hands
 * over to commit(), which flushes, syncs and commits in that order. Errors come back as text, and
 * an empty text means success.
 */
#include "util/safe_save.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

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
    // The order matters: an earlier write error is reported first, the flush hands Qt's buffer to
    // the system, and only then can the sync cover all the bytes. errno is read straight after the
    // sync that set it.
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
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder ") + folder;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (permissions)
        file.setPermissions(*permissions);
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelling, since the calls below may change the file's
        // error.
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return reason.isEmpty() ? QStringLiteral("short write") : reason;
    }
    return commit(file);
}

} // namespace SafeSave
