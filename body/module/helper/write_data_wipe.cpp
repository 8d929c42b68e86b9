/*
 * Deletes one user's local writing data step by step, then opens a new database and has the app
 * services sync or reload. The order matters: connections close before their files go, and the
 * database opens again only after all deletions. A failed deletion throws, and no later step runs.
 */
#include "module/helper/write_data_wipe.h"

#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "tool/app/app_services.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>

namespace {

// A file that does not exist counts as removed, so absent journal files are no error.
void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("无法删除文件：") + path);
}

} // namespace

QCoro::Task<> WriteDataWipe::swipeWriteData(qint64 uid)
{
    const QString dataDir = storage().dataDir();
    CommonLog::logWarn(QStringLiteral("WriteDataWipe: the writing data of %1 is deleted").arg(uid));
    WriterDatabaseUi::closeAll();
    // These counters are kept under keys such as "sequence:42" and are cleared only for a positive
    // uid.
    if (uid > 0) {
        const QStringList counters {
            QStringLiteral("sequence:"), QStringLiteral("deletedSize:"), QStringLiteral("cloudSize:")};
        for (const QString &counter : counters) {
            const QString key = counter + QString::number(uid);
            co_await kv().remove(key);
        }
    }
    // The journal files go with the database, so the new one cannot take up old pages.
    const QString database = WriterDatabaseUi::pathFor(dataDir, uid);
    for (const QString &suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        removeFile(database + suffix);
    Dataset::deleteBox(QStringLiteral("calendar_") + QString::number(uid));
    QDir documents(QDir(dataDir).filePath(QStringLiteral("document/") + QString::number(uid)));
    if (documents.exists() && !documents.removeRecursively())
        throw AppException(QStringLiteral("无法删除文件夹：") + documents.path());
    // Opens the uid's database again, with the folder and upgrade work of start-up.
    WriterDatabaseUi::masterSwitch(uid, uid);
    const AppServices &services = AppServices::instance();
    // The same split as for the counters: a uid of 0 or below only has its documents reloaded.
    if (uid > 0)
        co_await services.syncResetCheckout(uid);
    else
        co_await services.syncReloadDocuments();
}
