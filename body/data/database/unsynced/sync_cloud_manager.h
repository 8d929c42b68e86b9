#pragma once

#include "data/database/unsynced/sync_cloud_item_vo.h"

#include <QList>

class SqliteDatabase;

// Builds the list of what still waits to go to the cloud: chapters in conflict first, then the
// kinds in upload order. Keeps no state.
class SyncCloudManager
{
public:
    // On the current account's writer database.
    QList<SyncCloudItemVo> getUnSyncList();
    static QList<SyncCloudItemVo> getUnSyncList(SqliteDatabase &db);
};
