#pragma once

#include "entity/sync/document/document_client.h"
#include "model/sync_status/indicate_status.h"
#include "module/sync/manager/unwatch.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class Scheduler;
class SimpleCloudSyncEvent;
class SyncManager;

// The save state of one open document (a chapter or an outline), kept by its editing session: the
// session reports edits and saves; uploads, failures and the document's sync changes come from the
// sync manager's listeners and its watch of the document.
class IndicateStatusTracker : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds successHold {1000};

    // `inConflict` answers whether the document is in conflict now (no upload state then).
    IndicateStatusTracker(std::int64_t documentId, SyncManager &manager,
        std::function<bool()> inConflict = {}, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~IndicateStatusTracker() override;

    IndicateStatus status() const { return _status; }

    void onEdited();
    void onSaved(bool ok);
    // The document's record as loaded or received: a sync change.
    void applyRecord(const DocumentClient &record);

signals:
    void statusChanged(IndicateStatus status);

private:
    void set(IndicateStatus status);
    bool conflicted() const { return _inConflict && _inConflict(); }

    std::int64_t _documentId;
    SyncManager &_manager;
    std::function<bool()> _inConflict;
    Scheduler *_scheduler;
    IndicateStatus _status = IndicateStatus::synced;
    std::shared_ptr<SimpleCloudSyncEvent> _listener;
    Unwatch _unwatch;
    quint64 _holdTimer = 0;
};
