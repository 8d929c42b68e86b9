#pragma once

#include "module/processor/process_task.h"
#include "module/sync/document/document_attr.h"
#include "module/sync/document/document_client.h"
#include "module/sync/document/document_id.h"
#include "module/sync/document/document_special_client.h"
#include "module/sync/document/emergency_level.h"
#include "module/sync/manager/doc_type.h"
#include "module/sync/manager/unwatch.h"
#include "module/write/sync/cloud_sync_event.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ProcessUi;

// The UI thread's only door to the sync engine on the worker. Every operation below sends exactly
// one task "sync"/<operation name> over the bridge and completes with the worker's answer; the
// worker's failure (a DocSyncException keeps its code) fails the operation unchanged. Nothing is
// checked, logged, retried or cached here.
//
// It also keeps, on the UI thread only: the sync listeners with the last known state of the push
// service, the delivery of the worker's "listener:" events to them, and the document-status watches
// ("status:<n>" keys of the bridge, which hear every "status:" event after the table handler).
//
// `sync` completes once the worker has registered the request, not when the sync run has ended;
// progress and the outcome arrive through the sync listeners. `checkout`'s boolean is show-error.
class SyncManager
{
public:
    // (records that passed the watch's filter, made on this device through the engine's operations)
    using StatusCallback = std::function<void(const QList<DocumentClient> &records, bool local)>;
    using ResetCallback = std::function<void()>;
    using RecordCallback = std::function<void(const DocumentClient &record)>;
    // (the record, changed on this device through the engine's operations)
    using ChangeCallback = std::function<void(const DocumentClient &record, bool local)>;
    // The page's current record, or none.
    using TargetGetter = std::function<std::optional<DocumentClient>()>;

    SyncManager() = default;
    SyncManager(const SyncManager &) = delete;
    SyncManager &operator=(const SyncManager &) = delete;

    // Once per bridge, when the worker's launch is done: builds this thread's marks of the writer's
    // document types, binds the manager to the bridge and registers there "listener:" with the
    // listener dispatch and "status:" with the table handler's status hook.
    static void init(ProcessUi &bridge);

    // The bridge the tasks go to: the one given to init, else the program's.
    ProcessUi &bridge() const;

    QCoro::Task<DocumentSpecialClient> createDocument(
        QList<DocumentAttrPtr> values, std::optional<EmergencyLevel> level = std::nullopt);
    // Bulk creation never carries a level.
    QCoro::Task<QList<DocumentSpecialClient>> createDocuments(QList<QList<DocumentAttrPtr>> lists);
    QCoro::Task<DocumentSpecialClient> modifyDocument(DocumentClient record, QList<DocumentAttrPtr> values,
        std::optional<EmergencyLevel> level = std::nullopt);
    QCoro::Task<QList<DocumentSpecialClient>> modifyDocuments(QList<DocumentClient> records,
        QList<QList<DocumentAttrPtr>> lists, std::optional<EmergencyLevel> level = std::nullopt);
    QCoro::Task<> deleteDocument(std::int64_t id);
    QCoro::Task<> deleteDocuments(QList<std::int64_t> ids);
    // None when no record has the id.
    QCoro::Task<std::optional<DocumentClient>> getDocumentClient(std::int64_t id);
    // The records in the order of the ids; error 3101 when one is missing.
    QCoro::Task<QList<DocumentClient>> getDocumentClients(QList<std::int64_t> ids);
    // The books' sync records plus the deleted books of the trash log.
    QCoro::Task<std::int64_t> countDocument();

    QCoro::Task<> checkout(bool showError);
    // fateMode asks for a sync at the level fate, otherwise an immediate one. Completes when the
    // worker has registered the request.
    QCoro::Task<> sync(bool fateMode = false, bool showError = false);
    // The snapshot file written into the folder.
    QCoro::Task<QString> snapshot(QString folder, std::optional<QString> name = std::nullopt,
        std::optional<std::int64_t> uid = std::nullopt, bool gzip = true);
    QCoro::Task<> recover(QString file);

    // The other side's values of a document in conflict, or none.
    QCoro::Task<std::optional<DocumentSpecialClient>> getConflictData(std::int64_t id);
    QCoro::Task<DocumentSpecialClient> resolveConflict(DocumentSpecialClient record, bool keepLocal);
    QCoro::Task<bool> hasConflicted();
    QCoro::Task<bool> hasSynced();
    QCoro::Task<bool> isSyncing();
    QCoro::Task<bool> isManualSync();
    QCoro::Task<> setManualSync(bool on);
    QCoro::Task<CloudStat> getCloudStat();
    QCoro::Task<std::int64_t> getCloudSequence();

    // The editable copy of a file attribute: the path with ".editable" appended.
    QCoro::Task<QString> createEditableAttrFile(QString file);
    // Clears the flag "a transferred difference failed to apply".
    QCoro::Task<> removeStatusFlag(std::int64_t id);
    // The document's next upload carries whole values.
    QCoro::Task<> forceIntactSync(std::int64_t id);
    QCoro::Task<> resetDocumentSize();
    // The worker sends a reset notice.
    QCoro::Task<> refreshDocument();
    // The engine switches to the account, sends a reset notice and checks out without error display.
    QCoro::Task<> resetCheckout(std::int64_t uid);
    QCoro::Task<> cleanUnEntity();
    // The next upload of the sequence may replace the stored object; an immediate sync starts.
    QCoro::Task<> uploadAllowOverwrite(std::int64_t sequence);
    QCoro::Task<> optimizeCloudSpace();
    // An instant-sync push (message ids 100 to 102) for the worker.
    QCoro::Task<> handleSyncData(int messageId, QByteArray body);

    // Listeners hear the worker's sync progress in the order they were added (duplicates too).
    // With shotServiceConnect, a known push-service state is told to the new listener at once.
    void addSyncListener(std::shared_ptr<CloudSyncEvent> listener, bool shotServiceConnect = false);
    // Removes the first occurrence; an absent listener does nothing.
    void removeSyncListener(const std::shared_ptr<CloudSyncEvent> &listener);
    // Stores the push service's state and tells every listener.
    void connectivity(bool connected);
    // The push service's state; false while it is unknown.
    bool isSyncConnected() const { return _connected.value_or(false); }

    // Calls the callback of a "listener:" event ([name, arguments...]) on every listener in order;
    // a listener's failure is dropped and the next one is called. An unknown name does nothing.
    // A listener added during a delivery hears the next event; one removed hears no more.
    void dispatchListenerEvent(const TaskValue &params) const;

    // A reset notice calls `reset`; otherwise the records that pass the filter (type test when
    // types are given, id test when ids are given) reach `callback`, which is not called when none
    // passes. Without ids and types every create, modify and delete notice reaches it as it came.
    Unwatch watchDocStatus(StatusCallback callback, ResetCallback reset = {},
        std::optional<QList<std::int64_t>> ids = std::nullopt,
        std::optional<QList<DocType>> types = std::nullopt);
    // The first record of the id that passes the types.
    Unwatch watchSingleDocStatus(
        std::int64_t id, RecordCallback callback, std::optional<QList<DocType>> types);
    // Modify and delete notices of the target's id: a record whose changed counter differs from the
    // target's reaches `onChange` (with whether the change was made on this device); one with the
    // same counter whose sync state changed reaches `onSyncChange` when given. A reset notice calls
    // `onReset`; create notices are ignored.
    Unwatch watchTargetDocStatus(TargetGetter target, ChangeCallback onChange, ResetCallback onReset,
        RecordCallback onSyncChange = {});
    // watchTargetDocStatus whose change and reset both call `callback`.
    Unwatch watchTargetDocChange(TargetGetter target, std::function<void()> callback);

private:
    Unwatch watch(std::function<void(const TaskValue &params)> callback);
    // The worker's sync function C, on the bridge.
    template<typename C, typename... A> QCoro::Task<typename C::Result> call(A... args);

    QPointer<ProcessUi> _bridge;
    QList<std::shared_ptr<CloudSyncEvent>> _listeners;
    std::optional<bool> _connected;
    // The number of the last watch made in this process.
    std::int64_t _lastWatch = 0;
};

// The process-wide sync manager, made on first use.
SyncManager &syncManager();
