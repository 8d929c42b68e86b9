/*
 * Exports a file to a target the user chooses: the save dialog is awaited first, then the copy
 * runs as a background job. The copy goes into a QSaveFile, which takes the target's place only at
 * the commit, so a failed read or write leaves an existing target as it was.
 */
#include "tool/storage/file_share.h"

#include "tool/storage/file_dialogs.h"
#include "tool/storage/file_utils.h"
#include "tool/tasks/background.h"
#include "util/own_files.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void FileShare::copyInto(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + source);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw AppException(QStringLiteral("无法创建文件夹：") + QFileInfo(target).absolutePath());
    // Asked before the save file is opened and committed, while the answer still tells a new
    // target from one written over.
    const bool made = !QFileInfo::exists(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + target);
    // The author takes the file away: a new one gets the author's usual rights, not the program's own
    // (a file written over keeps its rights).
    if (made)
        out.setPermissions(OwnFiles::userFilePermissions());
    QByteArray chunk;
    // Reads at most 65536 bytes at a time, so the file need not fit in memory: 150000 bytes come
    // as 65536, 65536 and 18928.
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw AppException(QStringLiteral("无法写入文件：") + target);
        }
    }
    // An empty chunk means the end or a read error alike; without this check a broken read would
    // commit a shortened copy.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        throw AppException(QStringLiteral("无法读取文件：") + source);
    }
    const QString failure = SafeSave::commit(out);
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + failure
            + QStringLiteral("）"));
}

QCoro::Task<bool> FileShare::share(QString title, QString path)
{
    FileDialogs *dialogs = FileDialogs::installed();
    if (!dialogs)
        throw AppException(QStringLiteral("文件保存不可用"));
    const std::optional<QString> target = co_await dialogs->saveFile(title, FileUtils::filename(path));
    if (!target)
        co_return false;
    const QString source = path;
    const QString destination = *target;
    auto job = [source, destination] { copyInto(source, destination); };
    co_await runInBackground(std::move(job));
    co_return true;
}
