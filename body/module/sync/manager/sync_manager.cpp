/*
 * Turns each sync operation into one typed call over the bridge and routes the worker's events
 * back to objects on the UI side. A "listener:" event is matched by name in a table and delivered
 * to the registered listeners, while document notices go to watches, which each sit in the bridge
 * under their own numbered key. The more specific watches wrap the caller's callback in a filter
 * and register through the plain one. init must run before listener events can arrive, since it
 * registers their dispatch.
 */
#include "module/sync/manager/sync_manager.h"

#include "module/processor/calls/sync_calls.h"
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/processor/process_event.h"
#include "module/processor/process_ui.h"
#include "module/processor/processor.h"
#include "module/sync/document/document_message.h"
#include "module/write/sync/writer_document_types.h"
#include "util/global_slate.h"
#include "util/message_text.h"

#include <algorithm>
#include <stdexcept>

namespace message = document_message;

namespace {

// countDocument takes no type from its caller and asks for this one.
constexpr int bookType = 12;

// The three arg helpers check one event argument and throw when it is absent or of another type.
// Index 0 holds the callback's name, so arguments start at 1. A throw ends in the catch of
// dispatchListenerEvent, so a malformed event does not reach the listener's callback.
bool argBool(const TaskValue &params, std::size_t index)
{
    // The size is tested first, so that params[index] is not evaluated past the end.
    if (params.size() <= index || !params[index].is_boolean())
        throw std::invalid_argument("boolean expected");
    return params[index].get<bool>();
}

std::int64_t argInt(const TaskValue &params, std::size_t index)
{
    if (params.size() <= index || !params[index].is_number_integer())
        throw std::invalid_argument("integer expected");
    return params[index].get<std::int64_t>();
}

QString argText(const TaskValue &params, std::size_t index)
{
    if (params.size() <= index || !message_text::isText(params[index]))
        throw std::invalid_argument("text expected");
    return message_text::toQString(params[index]);
}

using Delivery = void (*)(CloudSyncEvent &listener, const TaskValue &params);

struct ListenerCall
{
    const char *name;
    // Gets the whole event, name included: ["onSendProgress", 3, 10] becomes onSendProgress(3,
    // 10), read from indexes 1 and 2.
    Delivery deliver;
};

// The callbacks a "listener:" event names, in the order they are compared.
const ListenerCall listenerCalls[] = {
    {"onSyncStart", [](CloudSyncEvent &l, const TaskValue &) { l.onSyncStart(); }},
    {"onWaitOther", [](CloudSyncEvent &l, const TaskValue &p) { l.onWaitOther(argBool(p, 1)); }},
    {"onSendProgress",
        [](CloudSyncEvent &l, const TaskValue &p) { l.onSendProgress(argInt(p, 1), argInt(p, 2)); }},
    {"onDownloadStart", [](CloudSyncEvent &l, const TaskValue &) { l.onDownloadStart(); }},
    {"onParseProgress",
        [](CloudSyncEvent &l, const TaskValue &p) { l.onParseProgress(argInt(p, 1), argInt(p, 2)); }},
    {"onDownloadStop", [](CloudSyncEvent &l, const TaskValue &) { l.onDownloadStop(); }},
    {"onUploadStart", [](CloudSyncEvent &l, const TaskValue &p) { l.onUploadStart(int(argInt(p, 1))); }},
    {"onUploadCommit", [](CloudSyncEvent &l, const TaskValue &p) { l.onUploadCommit(int(argInt(p, 1))); }},
    {"onUploadStop", [](CloudSyncEvent &l, const TaskValue &p) { l.onUploadStop(int(argInt(p, 1))); }},
    {"onSyncSuccess", [](CloudSyncEvent &l, const TaskValue &) { l.onSyncSuccess(); }},
    {"onSyncFail", [](CloudSyncEvent &l, const TaskValue &p) { l.onSyncFail(argText(p, 1), argText(p, 2)); }},
    {"onSyncFinish", [](CloudSyncEvent &l, const TaskValue &) { l.onSyncFinish(); }},
    {"onSequenceChange", [](CloudSyncEvent &l, const TaskValue &p) { l.onSequenceChange(argInt(p, 1)); }},
};

// Both filters must let the record through. An absent filter lets everything through, but one that
// is given and empty lets nothing through, since no type matches and no id is contained.
bool passes(const DocumentClient &record, const std::optional<QList<std::int64_t>> &ids,
    const std::optional<QList<DocType>> &types)
{
    if (types) {
        const bool typed = std::any_of(
            types->begin(), types->end(), [&record](const DocType &type) { return type.matches(record); });
        if (!typed)
            return false;
    }
    return !ids || ids->contains(record.id);
}

} // namespace

void SyncManager::init(ProcessUi &bridge)
{
    WriterDocumentTypes::ensureInit();
    syncManager()._bridge = &bridge;
    // The handler captures nothing and looks the manager up for each event.
    bridge.registerEvent(QStringLiteral("listener:"),
        [](const TaskValue &params) { syncManager().dispatchListenerEvent(params); });
    bridge.registerEvent(Event::docStatus(), receiveDocStatusEvent);
}

void SyncManager::addSyncListener(std::shared_ptr<CloudSyncEvent> listener, bool shotServiceConnect)
{
    if (!listener)
        return;
    // The listener is in the list before it is told the state, so it can already remove itself
    // from within onServiceConnect.
    _listeners.append(listener);
    // Tests whether the state is known, not whether it is true: a known "not connected" is told as
    // well.
    if (shotServiceConnect && _connected)
        listener->onServiceConnect(*_connected);
}

void SyncManager::removeSyncListener(const std::shared_ptr<CloudSyncEvent> &listener)
{
    _listeners.removeOne(listener);
}

void SyncManager::connectivity(bool connected)
{
    // Stored before anyone is told, so a listener that asks isSyncConnected during the call gets
    // the new state.
    _connected = connected;
    // Iterates over a copy because a callback may add or remove listeners, which would disturb a
    // loop over the member. The copied pointers also keep a listener alive while its own callback
    // removes it.
    const QList<std::shared_ptr<CloudSyncEvent>> listeners = _listeners;
    for (const std::shared_ptr<CloudSyncEvent> &listener : listeners) {
        // Skips a listener that an earlier one removed during this round; the copy still holds it.
        if (_listeners.contains(listener))
            listener->onServiceConnect(connected);
    }
}

void SyncManager::dispatchListenerEvent(const TaskValue &params) const
{
    // The emptiness test has to precede the access to params[0].
    if (!params.is_array() || params.empty() || !message_text::isText(params[0]))
        return;
    const QString name = message_text::toQString(params[0]);
    const auto call = std::find_if(std::begin(listenerCalls), std::end(listenerCalls),
        [&name](const ListenerCall &entry) { return name == QLatin1String(entry.name); });
    if (call == std::end(listenerCalls))
        return;
    // A copy for the same reason as in connectivity: callbacks may change the list while it is
    // being walked.
    const QList<std::shared_ptr<CloudSyncEvent>> listeners = _listeners;
    for (const std::shared_ptr<CloudSyncEvent> &listener : listeners) {
        if (!_listeners.contains(listener))
            continue;
        // The try stands inside the loop so that one failure does not end the round. It also
        // absorbs the arg helpers' exceptions: ["onUploadStop"] without its argument throws anew
        // for each listener and calls none of them.
        try {
            call->deliver(*listener, params);
        } catch (...) {
            // A listener's failure concerns that listener only.
        }
    }
}

Unwatch SyncManager::watch(std::function<void(const TaskValue &params)> callback)
{
    ProcessUi &process = bridge();
    // The counter is raised before use and never lowered, so the first watch gets number 1 and no
    // number comes back. An old handle therefore cannot remove a later watch.
    const QString key = Event::docStatus(QString::number(++_lastWatch));
    process.registerEvent(key, std::move(callback));
    // The handle keeps the bridge used for the registration, so it removes the key there even if
    // the manager has been bound to another bridge since.
    return Unwatch(&process, key);
}

// The lambda holds its own copies of the callbacks and filters, as it outlives this call and runs
// for each notice until the handle is used.
Unwatch SyncManager::watchDocStatus(StatusCallback callback, ResetCallback reset,
    std::optional<QList<std::int64_t>> ids, std::optional<QList<DocType>> types)
{
    return watch([callback, reset, ids, types](const TaskValue &params) {
        const message::StatusNotice notice = message::toStatusNotice(params);
        // This branch does not return: records that come with a reset notice, if there are any,
        // still go through the loop below.
        if (notice.status == DocumentStatus::reset) {
            if (reset)
                reset();
        } else if (!ids && !types) {
            // Without filters the notice is handed on even when its record list is empty, unlike
            // the filtered path.
            if (callback)
                callback(notice.records, notice.local);
            return;
        }
        QList<DocumentClient> passed;
        for (const DocumentClient &record : notice.records) {
            if (passes(record, ids, types))
                passed.append(record);
        }
        // watchSingleDocStatus relies on this test, because it takes the first record without
        // looking at the size.
        if (!passed.isEmpty() && callback)
            callback(passed, notice.local);
    });
}

Unwatch SyncManager::watchSingleDocStatus(
    std::int64_t id, RecordCallback callback, std::optional<QList<DocType>> types)
{
    return watchDocStatus(
        [callback](const QList<DocumentClient> &records, bool) {
            // first() needs a non-empty list. It has one because an id filter is given here, which
            // leads through the filtered path of watchDocStatus.
            if (callback)
                callback(records.first());
        },
        {}, QList<std::int64_t> {id}, std::move(types));
}

Unwatch SyncManager::watchTargetDocStatus(
    TargetGetter target, ChangeCallback onChange, ResetCallback onReset, RecordCallback onSyncChange)
{
    return watch([target, onChange, onReset, onSyncChange](const TaskValue &params) {
        const message::StatusNotice notice = message::toStatusNotice(params);
        // Handled before the target is asked for, so onReset is called even while the page has no
        // record.
        if (notice.status == DocumentStatus::reset) {
            if (onReset)
                onReset();
            return;
        }
        if (notice.status == DocumentStatus::create)
            return;
        // Asked anew for each notice, so the watch follows the page when it moves to another
        // record. An empty getter counts as having no record.
        const std::optional<DocumentClient> current = target ? target() : std::nullopt;
        if (!current)
            return;
        const auto record = std::find_if(notice.records.begin(), notice.records.end(),
            [&current](const DocumentClient &candidate) { return candidate.id == current->id; });
        if (record == notice.records.end())
            return;
        // If the target holds counter 5, a notice with 6 goes to onChange. A notice with 5 goes to
        // onSyncChange, provided its sync state changed. When both differ, only onChange is
        // called.
        if (record->changed != current->changed) {
            if (onChange)
                onChange(*record, notice.local);
        } else if (onSyncChange && record->syncChange) {
            onSyncChange(*record);
        }
    });
}

Unwatch SyncManager::watchTargetDocChange(TargetGetter target, std::function<void()> callback)
{
    // callback must be set, because both wrappers call it untested. No onSyncChange is passed, so
    // a change of the sync state alone stays silent.
    return watchTargetDocStatus(
        std::move(target), [callback](const DocumentClient &, bool) { callback(); },
        [callback] { callback(); });
}

ProcessUi &SyncManager::bridge() const
{
    // The QPointer becomes null when the bound bridge is destroyed, and calls then go to the
    // program's bridge.
    if (_bridge)
        return *_bridge;
    return Processor::ui();
}

// Takes its arguments by value because the coroutine outlives the caller's statement: they live in
// its frame, where references to the caller's locals would dangle.
template<typename C, typename... A> QCoro::Task<typename C::Result> SyncManager::call(A... args)
{
    // The bridge is looked up when the task runs: without one the task fails, not its caller.
    using Result = typename C::Result;
    auto pending = bridge().call<C>(std::move(args)...);
    // A void result cannot be held in a variable, so it needs a branch of its own.
    if constexpr (std::is_void_v<Result>) {
        co_await std::move(pending);
    } else {
        Result result = co_await std::move(pending);
        co_return result;
    }
}

// This and the operations below are plain functions, not coroutines. They move their arguments
// into call and return its task, so an exception raised in there surfaces when the task is
// awaited.
QCoro::Task<DocumentSpecialClient> SyncManager::createDocument(
    QList<DocumentAttrPtr> values, std::optional<EmergencyLevel> level)
{
    return call<SyncCalls::CreateDocument>(std::move(values), level);
}

QCoro::Task<QList<DocumentSpecialClient>> SyncManager::createDocuments(QList<QList<DocumentAttrPtr>> lists)
{
    return call<SyncCalls::CreateDocuments>(std::move(lists), std::nullopt);
}

QCoro::Task<DocumentSpecialClient> SyncManager::modifyDocument(
    DocumentClient record, QList<DocumentAttrPtr> values, std::optional<EmergencyLevel> level)
{
    return call<SyncCalls::ModifyDocument>(std::move(record), std::move(values), level);
}

QCoro::Task<QList<DocumentSpecialClient>> SyncManager::modifyDocuments(
    QList<DocumentClient> records, QList<QList<DocumentAttrPtr>> lists, std::optional<EmergencyLevel> level)
{
    return call<SyncCalls::ModifyDocuments>(std::move(records), std::move(lists), level);
}

QCoro::Task<> SyncManager::deleteDocument(std::int64_t id)
{
    return call<SyncCalls::DeleteDocument>(id, std::nullopt);
}

QCoro::Task<> SyncManager::deleteDocuments(QList<std::int64_t> ids)
{
    return call<SyncCalls::DeleteDocuments>(std::move(ids), std::nullopt);
}

QCoro::Task<std::optional<DocumentClient>> SyncManager::getDocumentClient(std::int64_t id)
{
    return call<SyncCalls::GetDocumentClient>(id);
}

QCoro::Task<QList<DocumentClient>> SyncManager::getDocumentClients(QList<std::int64_t> ids)
{
    return call<SyncCalls::GetDocumentClients>(std::move(ids));
}

QCoro::Task<std::int64_t> SyncManager::countDocument()
{
    return call<SyncCalls::CountDocument>(bookType, true);
}

QCoro::Task<> SyncManager::checkout(bool showError)
{
    return call<SyncCalls::Checkout>(showError);
}

QCoro::Task<> SyncManager::sync(bool fateMode, bool showError)
{
    return call<SyncCalls::Sync>(fateMode, showError);
}

QCoro::Task<QString> SyncManager::snapshot(
    QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip)
{
    // An absent name or uid is passed on as absent; no default is filled in here.
    return call<SyncCalls::Snapshot>(std::move(folder), std::move(name), uid, gzip);
}

QCoro::Task<> SyncManager::recover(QString file)
{
    return call<SyncCalls::Recover>(std::move(file));
}

QCoro::Task<std::optional<DocumentSpecialClient>> SyncManager::getConflictData(std::int64_t id)
{
    return call<SyncCalls::GetConflictData>(id);
}

QCoro::Task<DocumentSpecialClient> SyncManager::resolveConflict(DocumentSpecialClient record, bool keepLocal)
{
    return call<SyncCalls::ResolveConflict>(std::move(record), keepLocal);
}

QCoro::Task<bool> SyncManager::hasConflicted()
{
    return call<SyncCalls::HasConflicted>();
}

QCoro::Task<bool> SyncManager::hasSynced()
{
    return call<SyncCalls::HasSynced>();
}

QCoro::Task<bool> SyncManager::isSyncing()
{
    return call<SyncCalls::IsSyncing>();
}

QCoro::Task<bool> SyncManager::isManualSync()
{
    return call<SyncCalls::IsManualSync>();
}

QCoro::Task<> SyncManager::setManualSync(bool on)
{
    return call<SyncCalls::SetManualSync>(on);
}

QCoro::Task<CloudStat> SyncManager::getCloudStat()
{
    return call<SyncCalls::GetCloudStat>();
}

QCoro::Task<std::int64_t> SyncManager::getCloudSequence()
{
    return call<SyncCalls::GetCloudSequence>();
}

QCoro::Task<QString> SyncManager::createEditableAttrFile(QString file)
{
    return call<SyncCalls::CreateEditableAttrFile>(std::move(file));
}

QCoro::Task<> SyncManager::removeStatusFlag(std::int64_t id)
{
    // The flag is fixed here, so callers cannot clear another one through this operation.
    return call<SyncCalls::RemoveStatusFlag>(id, statusPatchFailed);
}

QCoro::Task<> SyncManager::forceIntactSync(std::int64_t id)
{
    return call<SyncCalls::ForceIntactSync>(id);
}

QCoro::Task<> SyncManager::resetDocumentSize()
{
    return call<SyncCalls::ResetDocumentSize>();
}

QCoro::Task<> SyncManager::refreshDocument()
{
    return call<SyncCalls::RefreshDocument>();
}

QCoro::Task<> SyncManager::resetCheckout(std::int64_t uid)
{
    return call<SyncCalls::ResetCheckout>(uid);
}

QCoro::Task<> SyncManager::cleanUnEntity()
{
    return call<SyncCalls::CleanUnEntity>();
}

QCoro::Task<> SyncManager::uploadAllowOverwrite(std::int64_t sequence)
{
    return call<SyncCalls::UploadAllowOverwrite>(sequence);
}

QCoro::Task<> SyncManager::optimizeCloudSpace()
{
    return call<SyncCalls::OptimizeCloudSpace>();
}

QCoro::Task<> SyncManager::handleSyncData(int messageId, QByteArray body)
{
    return call<SyncCalls::HandleSyncData>(messageId, std::move(body));
}

SyncManager &syncManager()
{
    // The holder is a local static, set up when the first caller arrives rather than at program
    // start.
    static GlobalSlate::Lazy<SyncManager> manager("syncManager()");
    return manager.get();
}
