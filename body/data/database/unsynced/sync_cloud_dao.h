#pragma once

#include "data/database/unsynced/sync_cloud_item_vo.h"

#include <QList>

class SqliteDatabase;

// The queries behind the list of unsynced items, on one writer database.
class SyncCloudDao
{
public:
    struct PendingType
    {
        int type;
        qint64 amount;
    };

    explicit SyncCloudDao(SqliteDatabase &db);

    // One row per document type with documents waiting (change ≠ 0), by level, then type.
    QList<PendingType> getUnSyncList();
    // Pending (change > 0 or −1) rows of one kind, joined to their entity and book rows.
    QList<SyncCloudItemVo> volumeUnSyncList();
    QList<SyncCloudItemVo> chapterUnSyncList();
    QList<SyncCloudItemVo> outlineUnSyncList();
    QList<SyncCloudItemVo> elementUnSyncList();

private:
    SqliteDatabase &_db;
};
