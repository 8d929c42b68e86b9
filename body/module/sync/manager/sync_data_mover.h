#pragma once

#include "data/database/writer/writer_database_ui.h"

// Moving the guest's books into the signed-in account through the sync engine: the snapshot and the
// restore are "sync" tasks of the worker, the statistics box and the cache folder the program's own.
class SyncDataMover : public WriterDataMover
{
public:
    QCoro::Task<QString> snapshot(
        const QString &folder, const QString &name, std::int64_t uid, bool gzip) override;
    QCoro::Task<void> recover(const QString &file) override;
    void deleteStatisticsBox(std::int64_t uid) override;
    QString cacheDir() const override;
};
