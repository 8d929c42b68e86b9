/*
 * Passes each step of the data move on to the sync manager, the statistics dataset or the local
 * storage without checks of its own, so a failed sync task reaches the caller that awaits it.
 */
#include "module/sync/manager/sync_data_mover.h"

#include "data/database/box/dataset.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/storage/local_file_storage.h"

QCoro::Task<QString> SyncDataMover::snapshot(
    const QString &folder, const QString &name, std::int64_t uid, bool gzip)
{
    auto writing = syncManager().snapshot(folder, name, uid, gzip);
    const QString file = co_await std::move(writing);
    co_return file;
}

QCoro::Task<void> SyncDataMover::recover(const QString &file)
{
    auto restoring = syncManager().recover(file);
    co_await std::move(restoring);
}

void SyncDataMover::deleteStatisticsBox(std::int64_t uid)
{
    // Each uid has its own box: uid 42 gives "calendar_42".
    Dataset::deleteBox(QStringLiteral("calendar_%1").arg(uid));
}

QString SyncDataMover::cacheDir() const
{
    return storage().cacheDir();
}
