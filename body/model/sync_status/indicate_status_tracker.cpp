/*
 * Runs the save state of one document as a small state machine. An edit leads to waitSave, a good
 * save to waitSync, an upload start to syncing, and a record without pending change to
 * syncSuccess, which turns into synced after a short hold. Session calls set their state
 * unconditionally, while sync events act only from the state they expect, so a late event cannot
 * hide a newer edit.
 */
#include "model/sync_status/indicate_status_tracker.h"

#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/event/scheduler.h"

#include <QPointer>

IndicateStatusTracker::IndicateStatusTracker(std::int64_t documentId, SyncManager &manager,
    std::function<bool()> inConflict, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _documentId(documentId)
    , _manager(manager)
    , _inConflict(std::move(inConflict))
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _listener(std::make_shared<SimpleCloudSyncEvent>())
{
    // The callbacks are handed to the manager and may outlive this object; the guarded pointer
    // turns them into no-ops then.
    QPointer<IndicateStatusTracker> self(this);
    _listener->callUploadStart = [self](int kind) {
        // A compaction (kind 3) carries no change of the document.
        if (self && (kind == 1 || kind == 2) && self->_status == IndicateStatus::waitSync
            && !self->conflicted())
            self->set(IndicateStatus::syncing);
    };
    _listener->callSyncFail = [self](const QString &, const QString &) {
        // Only a running upload can fail here: a failure reported after a new edit leaves waitSave
        // standing.
        if (self && self->_status == IndicateStatus::syncing && !self->conflicted())
            self->set(IndicateStatus::syncFailure);
    };
    _manager.addSyncListener(_listener);
    _unwatch = _manager.watchSingleDocStatus(
        documentId,
        [self](const DocumentClient &record) {
            if (self)
                self->applyRecord(record);
        },
        std::nullopt);
}

IndicateStatusTracker::~IndicateStatusTracker()
{
    _unwatch();
    _manager.removeSyncListener(_listener);
    if (_holdTimer)
        _scheduler->cancel(_holdTimer);
}

void IndicateStatusTracker::set(IndicateStatus status)
{
    // Listeners hear of real changes only, not of each further keystroke in waitSave.
    if (_status == status)
        return;
    _status = status;
    emit statusChanged(status);
}

void IndicateStatusTracker::onEdited()
{
    set(IndicateStatus::waitSave);
}

void IndicateStatusTracker::onSaved(bool ok)
{
    set(ok ? IndicateStatus::waitSync : IndicateStatus::saveFailure);
}

void IndicateStatusTracker::applyRecord(const DocumentClient &record)
{
    if (record.id != _documentId)
        return;
    const std::int64_t pending = record.change;
    // Zero pending counts as success only after an upload was seen to start.
    if (_status == IndicateStatus::syncing && pending == 0) {
        set(IndicateStatus::syncSuccess);
        // A hold from an earlier success would cut this one short: with successes at 0 and 600 ms,
        // the old timer would end the second after 400 ms.
        if (_holdTimer)
            _scheduler->cancel(_holdTimer);
        QPointer<IndicateStatusTracker> self(this);
        _holdTimer = _scheduler->schedule(successHold, this, [self] {
            if (!self)
                return;
            self->_holdTimer = 0;
            // An edit during the hold has already moved the state on, and must not be overwritten
            // with synced.
            if (self->_status == IndicateStatus::syncSuccess)
                self->set(IndicateStatus::synced);
        });
    } else if (_status == IndicateStatus::synced && pending != 0) {
        set(IndicateStatus::waitSync);
    }
}
