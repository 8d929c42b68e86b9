#pragma once

#include "data/database/unsynced/sync_cloud_item_vo.h"
#include "entity/sync/document/document_id.h"
#include "page/base_model.h"

#include <QCoroTask>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

class DocStatusMonitor;
class PageVisibleNotifier;
class Scheduler;
class SimpleCloudSyncEvent;
class SyncManager;

// What the sync-space dialog shows: the cloud sequence, the cloud space and what still waits to be
// uploaded. Refreshed when the dialog shows, at most once a second while chapters change, on every
// change of the cloud sequence and on every change of the membership.
class SyncCloudModel : public BaseModel
{
    Q_OBJECT

public:
    explicit SyncCloudModel(SyncManager &manager, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~SyncCloudModel() override;

    void initState();
    // A refresh through the throttle, now.
    void ready();
    // A failing request keeps the values shown and fails the task.
    QCoro::Task<> refresh();
    void dispose();

    std::int64_t cloudSequence() const { return _cloudSequence; }
    const CloudStat &cloudStat() const { return _cloudStat; }
    const QList<SyncCloudItemVo> &unSyncList() const { return _unSyncList; }

signals:
    void changed();

private:
    SyncManager &_manager;
    std::unique_ptr<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<DocStatusMonitor> _monitor;
    std::shared_ptr<SimpleCloudSyncEvent> _listener;
    std::function<void()> _cancelAccountListener;
    bool _listening = false;
    std::int64_t _cloudSequence = 0;
    CloudStat _cloudStat;
    QList<SyncCloudItemVo> _unSyncList;
};
