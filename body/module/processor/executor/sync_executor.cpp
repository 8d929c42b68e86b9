#include "module/processor/executor/sync_executor.h"

#include "module/sync/document/document_message.h"
#include "module/sync/sync_cloud_handler.h"
#include "module/write/sync/work/writer_sync.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/tasks/task_params.h"
#include "util/message_text.h"

namespace message = document_message;

namespace {

AttrMarkPtr markOf(int type, qint64 mask)
{
    return WriterDocumentTypes::markOf(type, mask);
}

std::optional<EmergencyLevel> levelAt(const TaskParams &p, qsizetype index)
{
    if (!p.has(index))
        return std::nullopt;
    return message::toLevel(p.at(index));
}

QList<QList<DocumentAttrPtr>> attrLists(const TaskValue &value)
{
    return message::toList(value, [](const TaskValue &list) { return message::toAttrs(list, markOf); });
}

TaskValue specials(const QList<DocumentSpecialClient> &records)
{
    return message::fromList(records, message::fromSpecialClient);
}

TaskValue clients(const QList<DocumentClient> &records)
{
    return message::fromList(records, message::fromClient);
}

} // namespace

SyncExecutor::SyncExecutor(WriterSync *root)
    : _root(root)
{ }

WriterSync &SyncExecutor::root() const
{
    return _root ? *_root : WriterSync::instance();
}

QCoro::Task<TaskValue> SyncExecutor::execute(QString function, TaskValue params)
{
    const TaskParams p(name(), function, params);
    WriterSync &sync = root();
    DocSyncClient &engine = sync.engine();
    DocumentManager &document = sync.document();
    if (function == QLatin1String("isManualSync")) {
        auto asking = engine.isManualSync();
        const bool manual = co_await std::move(asking);
        co_return TaskValue(manual);
    }
    if (function == QLatin1String("setManualSync")) {
        const bool manual = p.boolean(0);
        auto storing = sync.setManualSync(manual);
        co_await std::move(storing);
        co_return TaskValue();
    }
    if (function == QLatin1String("sync")) {
        const bool fateMode = p.boolean(0);
        const bool showError = p.boolean(1);
        document.sync(fateMode, showError);
        co_return TaskValue();
    }
    if (function == QLatin1String("checkout")) {
        document.checkout(p.boolean(0));
        co_return TaskValue();
    }
    if (function == QLatin1String("handleSyncData")) {
        const int id = int(p.integer(0));
        auto handling = sync.cloud().handleSyncData(id, p.bytes(1));
        co_await std::move(handling);
        co_return TaskValue();
    }
    if (function == QLatin1String("isSyncing"))
        co_return TaskValue(document.isSyncing());
    if (function == QLatin1String("getCloudSequence")) {
        auto asking = document.getCloudSequence();
        const std::int64_t sequence = co_await std::move(asking);
        co_return TaskValue(sequence);
    }
    if (function == QLatin1String("getCloudStat")) {
        auto asking = document.getCloudStat();
        const CloudStat stat = co_await std::move(asking);
        co_return message::fromCloudStat(stat);
    }
    if (function == QLatin1String("optimizeCloudSpace")) {
        auto running = document.optimizeCloudSpace();
        co_await std::move(running);
        co_return TaskValue();
    }
    if (function == QLatin1String("uploadAllowOverwrite")) {
        document.uploadAllowOverwrite(p.integer(0));
        co_return TaskValue();
    }
    if (function == QLatin1String("resetDocumentSize")) {
        auto running = engine.resetDocumentSize();
        co_await std::move(running);
        co_return TaskValue();
    }
    if (function == QLatin1String("cleanUnEntity")) {
        auto running = engine.cleanUnEntity();
        co_await std::move(running);
        co_return TaskValue();
    }
    if (function == QLatin1String("hasSynced")) {
        auto asking = document.hasSynced();
        const bool synced = co_await std::move(asking);
        co_return TaskValue(synced);
    }
    if (function == QLatin1String("hasConflicted")) {
        auto asking = document.hasConflicted();
        const bool conflicted = co_await std::move(asking);
        co_return TaskValue(conflicted);
    }
    if (function == QLatin1String("findConflict")) {
        auto asking = document.findConflict();
        const QList<DocumentClient> records = co_await std::move(asking);
        co_return clients(records);
    }
    if (function == QLatin1String("getConflictData")) {
        auto asking = document.getConflictData(p.integer(0));
        const std::optional<DocumentSpecialClient> record = co_await std::move(asking);
        co_return record ? message::fromSpecialClient(*record) : TaskValue(nullptr);
    }
    if (function == QLatin1String("resolveConflict")) {
        DocumentSpecialClient record = message::toSpecialClient(p.at(0), markOf);
        const bool keepLocal = p.boolean(1);
        auto resolving = document.resolveConflict(std::move(record), keepLocal);
        const DocumentSpecialClient result = co_await std::move(resolving);
        co_return message::fromSpecialClient(result);
    }
    if (function == QLatin1String("getDocumentClient")) {
        auto asking = document.getDocumentClient(p.integer(0));
        const std::optional<DocumentClient> record = co_await std::move(asking);
        co_return record ? message::fromClient(*record) : TaskValue(nullptr);
    }
    if (function == QLatin1String("getDocumentClients")) {
        auto asking = document.getDocumentClients(p.integers(0));
        const QList<DocumentClient> records = co_await std::move(asking);
        co_return clients(records);
    }
    if (function == QLatin1String("createDocument")) {
        QList<DocumentAttrPtr> attrs = message::toAttrs(p.list(0), markOf);
        const std::optional<EmergencyLevel> level = levelAt(p, 1);
        auto creating = document.createDocument(std::move(attrs), level);
        const DocumentSpecialClient record = co_await std::move(creating);
        co_return message::fromSpecialClient(record);
    }
    if (function == QLatin1String("createDocuments")) {
        QList<QList<DocumentAttrPtr>> lists = attrLists(p.list(0));
        const std::optional<EmergencyLevel> level = levelAt(p, 1);
        auto creating = document.createDocuments(std::move(lists), level);
        const QList<DocumentSpecialClient> records = co_await std::move(creating);
        co_return specials(records);
    }
    if (function == QLatin1String("createEditableAttrFile")) {
        auto copying = document.createEditableAttrFile(p.text(0));
        const QString copy = co_await std::move(copying);
        co_return message_text::from(copy);
    }
    if (function == QLatin1String("modifyDocument")) {
        DocumentClient record = message::toClient(p.at(0));
        QList<DocumentAttrPtr> attrs = message::toAttrs(p.list(1), markOf);
        const std::optional<EmergencyLevel> level = levelAt(p, 2);
        auto modifying = document.modifyDocument(std::move(record), std::move(attrs), level);
        const DocumentSpecialClient result = co_await std::move(modifying);
        co_return message::fromSpecialClient(result);
    }
    if (function == QLatin1String("modifyDocuments")) {
        QList<DocumentClient> records = message::toList(p.list(0), message::toClient);
        QList<QList<DocumentAttrPtr>> lists = attrLists(p.list(1));
        const std::optional<EmergencyLevel> level = levelAt(p, 2);
        auto modifying = document.modifyDocuments(std::move(records), std::move(lists), level);
        const QList<DocumentSpecialClient> results = co_await std::move(modifying);
        co_return specials(results);
    }
    if (function == QLatin1String("deleteDocument")) {
        const std::int64_t id = p.integer(0);
        auto deleting = document.deleteDocument(id, levelAt(p, 1));
        co_await std::move(deleting);
        co_return TaskValue();
    }
    if (function == QLatin1String("deleteDocuments")) {
        QList<std::int64_t> ids = p.integers(0);
        auto deleting = document.deleteDocuments(std::move(ids), levelAt(p, 1));
        co_await std::move(deleting);
        co_return TaskValue();
    }
    if (function == QLatin1String("refreshDocument")) {
        sync.status().onDocumentReset();
        co_return TaskValue();
    }
    if (function == QLatin1String("countDocument")) {
        const int type = int(p.integer(0));
        const bool withTrash = p.boolean(1);
        auto counting = document.countDocument(type, withTrash);
        const std::int64_t count = co_await std::move(counting);
        co_return TaskValue(count);
    }
    if (function == QLatin1String("forceIntactSync")) {
        auto forcing = document.forceIntactSync(p.integer(0));
        co_await std::move(forcing);
        co_return TaskValue();
    }
    if (function == QLatin1String("removeStatusFlag")) {
        const std::int64_t id = p.integer(0);
        const std::int64_t flag = p.integer(1);
        auto removing = document.removeStatusFlag(id, flag);
        co_await std::move(removing);
        co_return TaskValue();
    }
    if (function == QLatin1String("snapshot")) {
        const std::optional<QString> name = p.optionalText(1);
        const std::optional<qint64> uid = p.optionalInteger(2);
        auto writing = document.snapshot(p.text(0), name, uid, p.boolean(3));
        const QString file = co_await std::move(writing);
        co_return message_text::from(file);
    }
    if (function == QLatin1String("recover")) {
        auto restoring = document.recover(p.text(0));
        co_await std::move(restoring);
        co_return TaskValue();
    }
    if (function == QLatin1String("resetCheckout")) {
        sync.reset(p.integer(0));
        document.checkout(false);
        co_return TaskValue();
    }
    noSuchFunction(function);
}
