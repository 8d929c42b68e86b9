/*
 * Creates, changes, deletes and reads the documents of a sync client, and starts syncs through its
 * cloud handler. Create, modify, delete and conflict resolution share one path: copy the user
 * context, wait for the engine lock, check that the account is still the same, read the stored
 * rows, write in one repository call, then tell the status manager and trigger a sync. Files and
 * rows cannot share a transaction, so the order of file copies, the row write and file clean-up
 * matters. A row's `changed` counter detects callers holding an old copy, while `change` and
 * `conflict` hold attribute bits.
 */
#include "module/sync/document_manager.h"

#include "entity/po/file_value.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/attr_value_file.h"
#include "entity/sync/trash/document_path.h"
#include "entity/sync/trash/trash_file.h"
#include "module/sync/attr_file_stages.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/sync_cloud_handler.h"
#include "util/app_exception.h"
#include "util/argument_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Marked noreturn so that callers can go on after a failed check without a return, for instance
// reading an iterator they have just compared with the end.
[[noreturn]] void refuseWith(const QString &text)
{
    throw AppException(text);
}

// The caller's counter comes first and the stored one second: a caller holding 4 while the row is
// at 5 reads "changed:4 dbChanged:5".
QString staleText(std::int64_t changed, std::int64_t stored)
{
    return QStringLiteral("文档数据已过期 changed:%1 dbChanged:%2").arg(changed).arg(stored);
}

// A value for another type's attribute: marks of equal bits are equal whatever their type.
void checkType(const DocumentClient &record, const AttrMark &mark)
{
    if (mark.type() != record.type)
        refuseWith(QStringLiteral("文档类型与属性不匹配 docType:%1 attrType:%2 key:%3")
                       .arg(record.type)
                       .arg(mark.type())
                       .arg(mark.key()));
}

bool isFileAttr(const DocumentAttr &attr)
{
    return attr.mark()->kind() == AttrMark::Kind::File;
}

// QVariant gives a default-constructed FileValue when it holds something that cannot be converted.
// Callers therefore test the path for emptiness, which they treat as an attribute without a file.
FileValue fileOf(const DocumentAttr &attr)
{
    return attr.value().value<FileValue>();
}

QString missingFileText(const DocumentAttr &attr)
{
    return QStringLiteral("%1文件不存在(%2:%3)")
        .arg(attr.mark()->key())
        .arg(attr.mark()->type())
        .arg(attr.mark()->mask());
}

// Removes the attribute folders of documents that were never stored, unless released.
class NewFolders
{
public:
    // Keeps a reference, so the resource manager has to outlive this object; createDocuments
    // declares it first, and locals are destroyed in reverse order.
    explicit NewFolders(const DocumentResourceManager &resources)
        : _resources(resources)
    { }
    // Runs both on success, when release() has emptied the list, and while an exception unwinds.
    // Each folder has its own try block: an exception leaving a destructor would end the program,
    // and one folder that cannot be removed must not keep the others from being tried.
    ~NewFolders()
    {
        for (const QString &cid : std::as_const(_cids)) {
            try {
                _resources.removeAttrFolder(cid);
            } catch (...) {
                // A folder left behind holds no document; the failure being unwound is the one told.
            }
        }
    }
    void add(const QString &cid) { _cids.append(cid); }
    void release() { _cids.clear(); }

private:
    const DocumentResourceManager &_resources;
    QStringList _cids;
};

// An owner id above 0 that an attribute list names, with the key that named it first.
struct Owner
{
    std::int64_t id;
    QString key;
};
using Owners = QList<Owner>;

// Collects the owners across all lists of a call, so that one query can check them together. With
// the keys a=7, b=7 and c=0 the result is the single entry {7, "a"}: the second 7 is already
// known, and 0 names no owner. The attribute pointers must not be null.
Owners ownersOf(const QList<QList<DocumentAttrPtr>> &lists)
{
    Owners owners;
    for (const QList<DocumentAttrPtr> &attrs : lists) {
        for (const DocumentAttrPtr &attr : attrs) {
            if (!attr->mark()->isOwnerId())
                continue;
            // A value that is not a number converts to 0 and is dropped below like any other id
            // that is not above 0.
            const std::int64_t id = attr->value().toLongLong();
            const bool known = std::any_of(
                owners.cbegin(), owners.cend(), [id](const Owner &owner) { return owner.id == id; });
            if (id > 0 && !known)
                owners.append({id, attr->mark()->key()});
        }
    }
    return owners;
}

QList<std::int64_t> idsOf(const Owners &owners)
{
    QList<std::int64_t> ids;
    for (const Owner &owner : owners)
        ids.append(owner.id);
    return ids;
}

// Gives lookup by id, because the callers do not rely on the order in which the repository returns
// rows. If an id occurs twice, the later row replaces the earlier one.
QHash<std::int64_t, DocumentClient> rowsById(const QList<DocumentClient> &rows)
{
    QHash<std::int64_t, DocumentClient> byId;
    for (const DocumentClient &row : rows)
        byId.insert(row.id, row);
    return byId;
}

// A change that names as its owner a document this device no longer holds (a package applied while
// the change was on its way deleted it, with everything it held then) is refused: written, it would
// point at nothing here and travel as "no owner" to the other devices. The error names the key, so
// that a caller can tell the author which owner is gone.
void requireOwners(const Owners &owners, const QHash<std::int64_t, DocumentClient> &rows)
{
    // Owners are checked in the order the lists named them, so the error tells of the first one
    // that is gone, even if several are.
    for (const Owner &owner : owners) {
        const auto found = rows.constFind(owner.id);
        if (found == rows.constEnd() || found->change == ChangeState::deleted)
            throw ArgumentError(owner.key,
                QStringLiteral("%1所指的文档已被删除(id:%2)").arg(owner.key).arg(owner.id),
                QString::number(owner.id));
    }
}

} // namespace

DocumentManager::DocumentManager(DocSyncClient &client)
    : _client(client)
{ }

// Has to be called after the lock is obtained. The context was copied before the wait, and the
// account may have changed while the coroutine was suspended; without this check the operation
// would go on with the context of the previous user.
void DocumentManager::requireUser(const OperateContext &context) const
{
    if (_client.context().userId != context.userId)
        refuseWith(QStringLiteral("账号已切换，文档操作已取消"));
}

// Does nothing without a cloud handler, and an absent level counts as normal. Callers run it after
// their data is stored, so a sync that fails to start must not make a finished operation look
// failed; that is why the exception ends here.
void DocumentManager::syncTrigger(std::optional<EmergencyLevel> level, bool showError)
{
    if (!_client.hasCloudHandler())
        return;
    try {
        _client.cloudHandler().run(level.value_or(EmergencyLevel::normal), showError);
    } catch (...) {
        // The change is stored whether or not its sync could be started.
    }
}

// Works in phases: check every list, copy the files, then under the lock check the owners, assign
// ids and write. The copying happens before the lock is taken, so other holders do not wait for
// it. The results keep the order of the given lists, and an empty request returns without a write,
// a notice or a sync.
QCoro::Task<QList<DocumentSpecialClient>> DocumentManager::createDocuments(
    QList<QList<DocumentAttrPtr>> attrLists, std::optional<EmergencyLevel> level)
{
    QList<DocumentSpecialClient> records;
    if (attrLists.isEmpty())
        co_return records;
    // The context and resource manager are taken together at the start, so the folders used below
    // and the later account check refer to the same moment.
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    // Every list is checked before anything is copied or written.
    for (const QList<DocumentAttrPtr> &attrs : std::as_const(attrLists)) {
        int type = 0;
        for (qsizetype i = 0; i < attrs.size(); ++i) {
            const auto &mark = attrs[i]->mark();
            // The first attribute decides the type of the document, and each later one has to
            // agree with it.
            if (i == 0)
                type = mark->type();
            else if (mark->type() != type)
                refuseWith(QStringLiteral("文档的属性类型不一致"));
            mark->validate(attrs[i]->value());
        }
        // An empty list leaves type at 0, so it is refused before that type is used to look up the
        // registered marks.
        if (attrs.isEmpty())
            refuseWith(QStringLiteral("文档的属性列表不能为空集"));
        const QList<AttrMarkPtr> &marks = _client.getAllDocumentAttrMarks(type);
        // Each registered attribute exactly once: a repeated value does not stand in for a missing one.
        QSet<qint64> given;
        for (const DocumentAttrPtr &attr : attrs)
            given.insert(attr->mark()->mask());
        // Both counts are needed. With registered masks 1, 2 and 4, the list 1, 2, 2 has the right
        // length but only two distinct masks, while 1, 2, 4, 4 has three distinct masks but the
        // wrong length.
        if (attrs.size() != marks.size() || given.size() != marks.size())
            refuseWith(QStringLiteral("文档的属性列表不齐全"));
        for (const DocumentAttrPtr &attr : attrs) {
            // An empty path is accepted as an attribute without a file; a path that is given must
            // lead to an existing regular file, or the copy further down would fail halfway
            // through the batch.
            if (isFileAttr(*attr) && !fileOf(*attr).path.isEmpty() && !QFileInfo(fileOf(*attr).path).isFile())
                refuseWith(missingFileText(*attr));
        }
        records.append(DocumentSpecialClient::create(type, _client.getDocumentLevel(type), attrs));
    }
    NewFolders folders(resources);
    for (DocumentSpecialClient &record : records) {
        // Registered before the first copy, so that a folder left partly filled by a failing copy
        // is removed too.
        folders.add(record.cid);
        for (DocumentAttrPtr &attr : record.attrs) {
            if (!isFileAttr(*attr) || fileOf(*attr).path.isEmpty())
                continue;
            const QString source = fileOf(*attr).path;
            const QString name = DocumentPath::fileName(source);
            const QString target = resources.attrFile(record.cid, attr->mark()->mask(), name);
            AttrFileStages::copyFile(source, target);
            // The pointer is replaced and the old attribute is left as it was, because the
            // caller's list may share that object. From here on the record names the copy in its
            // own attribute folder, not the source file.
            attr = attr->mark()->documentAttr(QVariant::fromValue(FileValue {target}));
        }
    }
    {
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        requireUser(context);
        DocumentRepositoryHolder &repository = _client.repository();
        // Checked under the lock, so that no other holder of it can delete an owner between this
        // check and the write.
        const Owners owners = ownersOf(attrLists);
        if (!owners.isEmpty()) {
            auto reading = repository.queryById(context, idsOf(owners));
            const QList<DocumentClient> found = co_await std::move(reading);
            requireOwners(owners, rowsById(found));
        }
        // The lock is held from here until the write is done, which keeps the numbering free of
        // overlap with other holders. Ids are consecutive in list order: if next is 41, three
        // records get 41, 42 and 43.
        auto reserving = repository.nextDocumentId(context);
        std::int64_t next = co_await std::move(reserving);
        for (DocumentSpecialClient &record : records)
            record.id = next++;
        DocumentWrite write;
        write.createDocuments = DocumentSpecialClient::plainList(records);
        write.createEntities = records;
        auto writing = repository.write(context, std::move(write));
        co_await std::move(writing);
    }
    // Reached only when the write has succeeded. A failure at any earlier point leaves the folders
    // registered, and they are removed during unwinding; past this line the stored rows refer to
    // them, so they must stay.
    folders.release();
    _client.statusManager().onDocumentCreate(DocumentSpecialClient::plainList(records), true);
    syncTrigger(level);
    co_return records;
}

// One list gives exactly one record or an exception, so first() always has an element to return.
QCoro::Task<DocumentSpecialClient> DocumentManager::createDocument(
    QList<DocumentAttrPtr> attrs, std::optional<EmergencyLevel> level)
{
    QList<QList<DocumentAttrPtr>> lists {std::move(attrs)};
    auto creating = createDocuments(std::move(lists), level);
    const QList<DocumentSpecialClient> records = co_await std::move(creating);
    co_return records.first();
}

// Changes a batch all or nothing: every record and file is checked under the lock before the first
// file is staged, and all rows go into one write. Entry i of attrLists belongs to entry i of
// records and holds just the attributes to change. Of each given record only the id and the
// counter are used; everything else comes from the stored row.
QCoro::Task<QList<DocumentSpecialClient>> DocumentManager::modifyDocuments(QList<DocumentClient> records,
    QList<QList<DocumentAttrPtr>> attrLists, std::optional<EmergencyLevel> level)
{
    QList<DocumentSpecialClient> results;
    if (records.isEmpty())
        co_return results;
    if (records.size() != attrLists.size())
        refuseWith(QStringLiteral("文档与文档属性列表数目不匹配"));
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    {
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        requireUser(context);
        DocumentRepositoryHolder &repository = _client.repository();
        // The records and the owners their changes name, in one read.
        const Owners owners = ownersOf(attrLists);
        QList<std::int64_t> ids;
        for (const DocumentClient &record : std::as_const(records))
            ids.append(record.id);
        // A record given twice would be written twice from one stored counter.
        if (QSet<std::int64_t>(ids.cbegin(), ids.cend()).size() < records.size())
            refuseWith(QStringLiteral("文档可能被删除"));
        // Owners join the list only after the check for duplicates, since an owner may itself be
        // one of the records being changed.
        ids.append(idsOf(owners));
        auto reading = repository.queryById(context, ids);
        const QList<DocumentClient> stored = co_await std::move(reading);
        const QHash<std::int64_t, DocumentClient> byId = rowsById(stored);
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto found = byId.constFind(records[i].id);
            if (found == byId.constEnd())
                refuseWith(QStringLiteral("文档可能被删除"));
            const DocumentClient &row = *found;
            if (row.change == ChangeState::deleted)
                refuseWith(QStringLiteral("文档已被删除"));
            // Two callers may both have read a row at counter 7. The first one stores 8; the
            // second still brings 7 and is refused here, so it cannot overwrite a change it never
            // saw.
            if (records[i].changed != row.changed)
                refuseWith(staleText(records[i].changed, row.changed));
            DocumentSpecialClient result;
            static_cast<DocumentClient &>(result) = row;
            // True only if the row had no pending change before this call. It has to look at the
            // stored row, because result.change receives the new bits below.
            result.syncChange = row.change == 0;
            std::int64_t mask = 0;
            for (const DocumentAttrPtr &attr : std::as_const(attrLists[i])) {
                const AttrMark &mark = *attr->mark();
                checkType(row, mark);
                mark.validate(attr->value());
                // Collects one bit pattern for the whole call: attributes with masks 2 and 4 give
                // 6. modifyChange carries just this pattern, while change adds it to what was
                // already pending.
                mask |= mark.mask();
            }
            result.changed = row.changed + 1;
            result.modifyChange = mask;
            result.change = ChangeState::add(row.change, mask);
            result.attrs = attrLists[i];
            results.append(std::move(result));
        }
        // Uses the same rows as the loop above, as the query covered both records and owners. It
        // must come before the staging, so that a missing owner is refused while the files are
        // still untouched.
        requireOwners(owners, byId);
        // File values: every refusal before the first copy.
        for (const DocumentSpecialClient &result : std::as_const(results)) {
            for (const DocumentAttrPtr &attr : result.attrs) {
                if (!isFileAttr(*attr))
                    continue;
                const QString source = fileOf(*attr).path;
                // An empty path asks for the file to be removed. That is refused for attributes
                // with difference transfer and allowed for the others, which are cleared further
                // down.
                if (source.isEmpty()) {
                    if (attr->mark()->diffTransfer())
                        refuseWith(QStringLiteral("不能删除开启差异传输的资源型文档属性"));
                    continue;
                }
                if (!QFileInfo(source).isFile())
                    refuseWith(missingFileText(*attr));
                // A working copy from createEditableAttrFile goes back under its original name:
                // "plan.txt.editable" is stored as "plan.txt". QString::remove takes out every
                // occurrence of the suffix, not just the last. The staging loop below must derive
                // the name in the same way, or this check would look at a different target.
                const QString name = DocumentPath::fileName(source).remove(QStringLiteral(".editable"));
                const QString target = resources.attrFile(result.cid, attr->mark()->mask(), name);
                // Refuses the attribute's own stored file as the source of its new value. Edits
                // are meant to arrive through a separate file, such as the editable copy.
                if (QFileInfo::exists(target) && AttrFileStages::sameFile(target, source))
                    refuseWith(QStringLiteral("禁止直接修改原资源文件%1(%2:%3)")
                                   .arg(attr->mark()->key())
                                   .arg(attr->mark()->type())
                                   .arg(attr->mark()->mask()));
            }
        }
        AttrFileStages stages(resources);
        for (DocumentSpecialClient &result : results) {
            for (DocumentAttrPtr &attr : result.attrs) {
                if (!isFileAttr(*attr))
                    continue;
                // The stages take a pointer to a non-const mark, while the attribute hands out a
                // const one. The cast shares ownership of the same mark and makes no copy.
                const AttrMarkPtr mark = std::const_pointer_cast<AttrMark>(attr->mark());
                const QString source = fileOf(*attr).path;
                if (source.isEmpty()) {
                    stages.clear(result.cid, mark);
                    continue;
                }
                const QString name = DocumentPath::fileName(source).remove(QStringLiteral(".editable"));
                const QString target = resources.attrFile(result.cid, mark->mask(), name);
                stages.stage(result.cid, mark, source, target);
                attr = mark->documentAttr(QVariant::fromValue(FileValue {target}));
            }
        }
        DocumentWrite write;
        write.modifyDocuments = DocumentSpecialClient::plainList(results);
        write.modifyEntities = results;
        auto writing = repository.write(context, std::move(write));
        co_await std::move(writing);
        // Comes after the write on purpose: if the write throws, this line is not reached and the
        // staged files are not committed for rows that were never changed. It is also still under
        // the lock, so files and rows change together for other holders.
        stages.commit();
    }
    _client.statusManager().onDocumentModify(DocumentSpecialClient::plainList(results), true);
    syncTrigger(level);
    co_return results;
}

QCoro::Task<DocumentSpecialClient> DocumentManager::modifyDocument(
    DocumentClient record, QList<DocumentAttrPtr> attrs, std::optional<EmergencyLevel> level)
{
    QList<DocumentClient> records {std::move(record)};
    QList<QList<DocumentAttrPtr>> lists {std::move(attrs)};
    auto modifying = modifyDocuments(std::move(records), std::move(lists), level);
    const QList<DocumentSpecialClient> results = co_await std::move(modifying);
    co_return results.first();
}

// Takes the lock and leaves the cascade to deleteLocked, then announces the rows once the lock is
// released. An empty id list returns at once, without a sync; ids that match no row give no
// notice, but the sync is still triggered.
QCoro::Task<> DocumentManager::deleteDocuments(QList<std::int64_t> ids, std::optional<EmergencyLevel> level)
{
    if (ids.isEmpty())
        co_return;
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    QList<DocumentClient> notice;
    {
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        requireUser(context);
        // The guard and the notice list are passed by reference into a coroutine. Both live in
        // this frame, and the call is awaited inside this block, so they outlast it.
        auto deleting = deleteLocked(
            std::move(ids), level.value_or(EmergencyLevel::normal), guard, context, resources, notice);
        co_await std::move(deleting);
    }
    if (!notice.isEmpty())
        _client.statusManager().onDocumentDelete(notice, true);
    syncTrigger(level);
}

// For callers that already hold the engine lock, where taking it anew through deleteDocuments
// would mean waiting for themselves. It neither informs the status manager nor starts a sync, nor
// does it check for a changed account; the caller gets the affected rows back and can announce
// them.
QCoro::Task<QList<DocumentClient>> DocumentManager::deleteDocumentsHeld(
    QList<std::int64_t> ids, const EngineLock::Guard &owner)
{
    QList<DocumentClient> notice;
    if (ids.isEmpty())
        co_return notice;
    auto deleting = deleteLocked(
        std::move(ids), EmergencyLevel::ignore, owner, _client.context(), _client.resourceManager(), notice);
    co_await std::move(deleting);
    co_return notice;
}

QCoro::Task<> DocumentManager::deleteDocument(std::int64_t id, std::optional<EmergencyLevel> level)
{
    auto deleting = deleteDocuments(QList<std::int64_t> {id}, level);
    co_await std::move(deleting);
}

// Reads the full set of dependants, sorts the rows into tombstones and plain removals, writes
// them, and only then removes files and runs the hooks. The owner guard and the notice list are
// references and must stay alive until this coroutine ends; context and resources are copies. The
// notice is filled at the very end, so it stays empty if anything throws before.
QCoro::Task<> DocumentManager::deleteLocked(QList<std::int64_t> ids, EmergencyLevel level,
    const EngineLock::Guard &owner, OperateContext context, DocumentResourceManager resources,
    QList<DocumentClient> &notice)
{
    Q_UNUSED(level);
    // The whole cascade (the documents and, level by level, those of their dependants) is read first
    // and written in one transaction.
    DocumentRepositoryHolder &repository = _client.repository();
    EngineLock::Guard held = _client.lock().reenter(owner);
    QList<DocumentClient> rows;
    // seen holds each row already collected, so a document reached by two routes is deleted once.
    // asked holds the rows whose dependants were fetched in earlier steps and serves to detect a
    // way back up.
    QSet<std::int64_t> seen;
    QSet<std::int64_t> asked;
    QList<std::int64_t> wanted = ids;
    while (!wanted.isEmpty()) {
        auto reading = repository.queryById(context, wanted);
        const QList<DocumentClient> found = co_await std::move(reading);
        QList<DocumentClient> step;
        QSet<std::int64_t> stepIds;
        for (const DocumentClient &row : found) {
            if (seen.contains(row.id))
                continue;
            seen.insert(row.id);
            // An unknown type, and a cid that cannot name a folder, are refused before anything is
            // written.
            _client.getRegister(row.type);
            DocumentPath::checkCid(row.cid);
            step.append(row);
            stepIds.insert(row.id);
        }
        if (step.isEmpty())
            break;
        rows.append(step);
        auto asking = repository.dependents(context, step);
        const QList<std::int64_t> dependents = co_await std::move(asking);
        wanted.clear();
        for (std::int64_t id : dependents) {
            // A dependant whose own dependants were asked for at an earlier step leads back up.
            if (asked.contains(id) && !stepIds.contains(id))
                throw DocSyncException(
                    SyncErrorCode::operateError, QStringLiteral("文档依赖存在循环 id:%1").arg(id));
            if (!seen.contains(id) && !wanted.contains(id))
                wanted.append(id);
        }
        asked.unite(stepIds);
    }
    if (rows.isEmpty())
        co_return;
    // A document never uploaded disappears, unless a package holding it may have reached the cloud
    // unseen: then its deletion has to travel too, or the next checkout brings it back.
    bool mayBeUploaded = false;
    // The pending commit matters only for rows with an empty chain, so the query is skipped if
    // there are none.
    if (std::any_of(
            rows.cbegin(), rows.cend(), [](const DocumentClient &row) { return row.chain.isEmpty(); })) {
        auto asking = repository.getPendingCommit(context);
        const std::int64_t pending = co_await std::move(asking);
        mayBeUploaded = pending != 0;
    }
    QList<DocumentClient> deleted;
    QList<DocumentClient> tombstones;
    QList<std::int64_t> removed;
    QStringList conflicted;
    std::int64_t deletedSize = 0;
    for (DocumentClient &row : rows) {
        // Already marked deleted: counting it again would raise its counter and add its size to
        // the deleted total a second time.
        if (row.change == ChangeState::deleted)
            continue;
        row.changed += 1;
        row.change = ChangeState::deleted;
        // The conflict ends with the document. The cid is remembered here because the flag is
        // reset before the conflict folders are removed, which has to wait for the write.
        if (row.conflict != 0) {
            row.conflict = 0;
            conflicted.append(row.cid);
        }
        // A row with a chain becomes a tombstone, as does a row without one while a commit is
        // pending. Only a row with an empty chain and no pending commit is removed outright. Sizes
        // are summed for tombstones alone, so 300 and 200 kept as tombstones beside a removed row
        // of 50 give 500.
        if (!row.chain.isEmpty() || mayBeUploaded) {
            tombstones.append(row);
            deletedSize += row.size;
        } else {
            removed.append(row.id);
        }
        deleted.append(row);
    }
    DocumentWrite write;
    write.modifyDocuments = tombstones;
    write.deleteDocuments = removed;
    write.deleteEntities = rows;
    auto writing = repository.write(context, std::move(write));
    co_await std::move(writing);
    if (!tombstones.isEmpty()) {
        auto storing = repository.setDeletedSize(context, deletedSize);
        co_await std::move(storing);
    }
    // Files and hooks follow the rows once they are gone.
    for (const DocumentClient &row : std::as_const(deleted)) {
        resources.removeAttrFolder(row.cid);
        _client.getRegister(row.type)->onDelete(row);
    }
    for (const QString &cid : std::as_const(conflicted))
        cleanConflictData(resources, cid);
    notice.append(rows);
}

// Returns the rows in the order of the given ids, whatever order the query yields: ids 5, 3 give
// row 5 and then row 3. It is strict about gaps: a differing count or an id without a row throws
// instead of returning a shorter list.
QCoro::Task<QList<DocumentClient>> DocumentManager::getDocumentClients(QList<std::int64_t> ids)
{
    auto reading = _client.repository().queryById(_client.context(), ids);
    const QList<DocumentClient> rows = co_await std::move(reading);
    if (rows.size() != ids.size())
        throw ClientDocSyncException(
            SyncErrorCode::queryCountMismatch, SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
    QHash<std::int64_t, DocumentClient> byId;
    for (const DocumentClient &row : rows)
        byId.insert(row.id, row);
    QList<DocumentClient> ordered;
    for (std::int64_t id : std::as_const(ids)) {
        const auto found = byId.constFind(id);
        if (found == byId.constEnd())
            throw ClientDocSyncException(SyncErrorCode::queryCountMismatch,
                SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
        ordered.append(*found);
    }
    co_return ordered;
}

// The lenient counterpart for one id: no matching row gives an empty optional, not an exception. A
// row marked as deleted is not filtered out here, so callers have to look at its change.
QCoro::Task<std::optional<DocumentClient>> DocumentManager::getDocumentClient(std::int64_t id)
{
    auto reading = _client.repository().queryById(_client.context(), QList<std::int64_t> {id});
    const QList<DocumentClient> rows = co_await std::move(reading);
    std::optional<DocumentClient> record;
    if (rows.size() == 1 && rows.first().id == id)
        record = rows.first();
    co_return record;
}

QCoro::Task<std::int64_t> DocumentManager::countDocument(int type, bool withTrash)
{
    auto counting = _client.repository().countDocument(_client.context(), type);
    std::int64_t count = co_await std::move(counting);
    // Entries in the trash file are added to the repository's count if their type matches: 10 rows
    // and 2 matching entries give 12.
    if (withTrash) {
        TrashFile::parseTrashFile(_client.resourceManager().obtainTrashFile(),
            [type, &count](std::int64_t, const QList<DocumentIdentity> &entries) {
                for (const DocumentIdentity &entry : entries) {
                    if (entry.type == type)
                        ++count;
                }
            });
    }
    co_return count;
}

// Accepts a single flag, statusPatchFailed, and refuses any other before the row is altered. The
// change counter, the status manager and the sync are left alone, so copies of the record held by
// callers do not become stale through this call.
QCoro::Task<> DocumentManager::removeStatusFlag(std::int64_t id, std::int64_t flag)
{
    const OperateContext context = _client.context();
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    requireUser(context);
    DocumentRepositoryHolder &repository = _client.repository();
    auto reading = repository.queryById(context, {id});
    QList<DocumentClient> rows = co_await std::move(reading);
    if (rows.isEmpty())
        refuseWith(QStringLiteral("文档不存在:%1").arg(id));
    if (flag != statusPatchFailed)
        refuseWith(QStringLiteral("无效状态标记:%1").arg(flag));
    rows.first().status = ChangeState::remove(rows.first().status, flag);
    auto writing = repository.modifyDocuments(context, rows);
    co_await std::move(writing);
}

// Marks the attributes with difference transfer as changed and drops the document's folder of
// differences, then asks for a sync at the important level.
QCoro::Task<> DocumentManager::forceIntactSync(std::int64_t id)
{
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    DocumentClient record;
    {
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        requireUser(context);
        DocumentRepositoryHolder &repository = _client.repository();
        auto reading = repository.queryById(context, {id});
        const QList<DocumentClient> rows = co_await std::move(reading);
        if (rows.isEmpty())
            refuseWith(QStringLiteral("文档不存在:%1").arg(id));
        record = rows.first();
        // Leaves the whole coroutine, not just the block: the guard is released, and neither the
        // notice nor the sync below happens.
        if (record.change < 0)
            co_return;
        // Has to be evaluated before the loop, which sets bits in change and would make the
        // comparison with 0 fail.
        record.syncChange = record.change == 0;
        record.modifyChange = 0;
        for (const AttrMarkPtr &mark : _client.getAllDocumentAttrMarks(record.type)) {
            // Adds to the pending bits and keeps those already set: a change of 1 with difference
            // masks 4 and 8 becomes 13.
            if (mark->diffTransfer())
                record.change |= mark->mask();
        }
        // The cid becomes part of a path that is later removed recursively, so one that cannot
        // name a folder is refused before the path is built.
        DocumentPath::checkCid(record.cid);
        QDir diff(DocumentResourceManager::join({resources.docDiffPath(), record.cid}));
        if (diff.exists()) {
            // The row is stored before the folder goes, so a failed write leaves the differences
            // in place.
            auto writing = repository.modifyDocuments(context, {record});
            co_await std::move(writing);
            diff.removeRecursively();
        }
    }
    _client.statusManager().onDocumentModify({record}, true);
    syncTrigger(EmergencyLevel::important);
}

// Gives an author a file to edit beside the stored one, which modifyDocuments refuses as a source.
// When the copy is handed to modifyDocuments, its suffix is stripped again. Only existing files
// within an attribute folder are accepted.
QCoro::Task<QString> DocumentManager::createEditableAttrFile(QString file)
{
    if (!QFileInfo(file).isFile())
        refuseWith(QStringLiteral("资源文件不存在"));
    if (!_client.resourceManager().isInAttrFolder(file))
        refuseWith(QStringLiteral("无效资源文件"));
    const QString copy = file + QStringLiteral(".editable");
    // An existing copy is returned as it is, since copying again would discard edits already made
    // in it.
    if (!QFileInfo::exists(copy))
        AttrFileStages::copyFile(file, copy);
    co_return copy;
}

// Returns the conflicting side of a document: the fields of the stored row, with only those
// attributes whose bits are set in conflict, decoded from the conflict files. A document without a
// conflict gives an empty optional, an unknown id throws. The lock is not taken.
QCoro::Task<std::optional<DocumentSpecialClient>> DocumentManager::getConflictData(std::int64_t id)
{
    const OperateContext context = _client.context();
    auto reading = getDocumentClient(id);
    const std::optional<DocumentClient> record = co_await std::move(reading);
    if (!record)
        throw ClientDocSyncException(
            SyncErrorCode::documentNotExist, SyncErrorCode::translate(SyncErrorCode::documentNotExist));
    std::optional<DocumentSpecialClient> result;
    if (record->conflict == 0)
        co_return result;
    const DocumentResourceManager resources = _client.resourceManager();
    // The resource manager is fetched after a suspension and may belong to another account by
    // then. Its user is compared with the one noted at the start, before any folder is removed.
    if (resources.userId() != context.userId)
        refuseWith(QStringLiteral("账号已切换，文档操作已取消"));
    const QString scratch = resources.conflictCacheFolder(record->cid);
    // Files extracted by an earlier call are replaced.
    QDir(scratch).removeRecursively();
    DocumentSpecialClient other;
    static_cast<DocumentClient &>(other) = *record;
    for (const AttrMarkPtr &mark : _client.getAllDocumentAttrMarks(record->type)) {
        if (!mark->has(record->conflict))
            continue;
        const QVariant value
            = AttrValueFile::decodeValueFromFile(resources.conflictFile(record->cid, mark->mask()), scratch);
        other.attrs.append(mark->documentAttr(value));
    }
    result = std::move(other);
    co_return result;
}

// Ends a conflict for the attributes in record. Keeping the local side leaves the stored values as
// they are and writes only the row; otherwise the given values replace them and their files are
// staged. The row is read again under the lock, so a record with an outdated counter is refused as
// in modifyDocuments.
QCoro::Task<DocumentSpecialClient> DocumentManager::resolveConflict(
    DocumentSpecialClient record, bool keepLocal)
{
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    DocumentSpecialClient result;
    {
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        requireUser(context);
        auto reading = _client.repository().queryById(context, QList<std::int64_t> {record.id});
        const QList<DocumentClient> rows = co_await std::move(reading);
        std::optional<DocumentClient> stored;
        if (rows.size() == 1 && rows.first().id == record.id)
            stored = rows.first();
        if (!stored)
            throw ClientDocSyncException(
                SyncErrorCode::documentNotExist, SyncErrorCode::translate(SyncErrorCode::documentNotExist));
        if (stored->change == ChangeState::deleted)
            refuseWith(QStringLiteral("文档已被删除"));
        if (record.changed != stored->changed)
            refuseWith(staleText(record.changed, stored->changed));
        // Only the attributes come from the caller; the remaining fields are those of the stored
        // row.
        static_cast<DocumentClient &>(result) = *stored;
        result.attrs = record.attrs;
        std::int64_t bits = 0;
        for (const DocumentAttrPtr &attr : std::as_const(result.attrs)) {
            checkType(*stored, *attr->mark());
            bits |= attr->mark()->mask();
        }
        AttrFileStages stages(resources);
        result.conflict = ChangeState::remove(result.conflict, bits);
        if (keepLocal) {
            result.modifyChange = result.change;
        } else {
            // The accepted values replace the local edits, so their bits no longer count as
            // pending changes. modifyChange still names them, because the stored values do change.
            result.change = ChangeState::remove(result.change, bits);
            result.modifyChange = bits;
            for (DocumentAttrPtr &attr : result.attrs) {
                if (!isFileAttr(*attr))
                    continue;
                const AttrMarkPtr mark = std::const_pointer_cast<AttrMark>(attr->mark());
                const QString source = fileOf(*attr).path;
                if (source.isEmpty()) {
                    stages.clear(result.cid, mark);
                    continue;
                }
                if (!QFileInfo(source).isFile())
                    refuseWith(missingFileText(*attr));
                const QString target
                    = resources.attrFile(result.cid, mark->mask(), DocumentPath::fileName(source));
                stages.stage(result.cid, mark, source, target);
                attr = mark->documentAttr(QVariant::fromValue(FileValue {target}));
            }
        }
        result.syncChange = true;
        result.changed += 1;
        DocumentWrite write;
        write.modifyDocuments = {result};
        // With the local side kept, no attribute value changes, so there are no entities to write.
        if (!keepLocal)
            write.modifyEntities = {result};
        auto writing = _client.repository().write(context, std::move(write));
        co_await std::move(writing);
        stages.commit();
        // Must come last: file values from getConflictData lie in the conflict cache folder, which
        // this call deletes, so they have to be staged and committed first.
        cleanConflictData(resources, result.cid);
    }
    _client.statusManager().onDocumentModify({result}, true);
    syncTrigger(EmergencyLevel::important);
    co_return result;
}

QCoro::Task<QList<DocumentClient>> DocumentManager::findConflict()
{
    auto reading = _client.repository().queryDocumentConflicted(_client.context());
    const QList<DocumentClient> rows = co_await std::move(reading);
    co_return rows;
}

QCoro::Task<bool> DocumentManager::hasConflicted()
{
    auto reading = _client.repository().queryHasConflicted(_client.context());
    const bool conflicted = co_await std::move(reading);
    co_return conflicted;
}

// With user id 0 the answer is true without asking the repository.
QCoro::Task<bool> DocumentManager::hasSynced()
{
    if (_client.context().userId == 0)
        co_return true;
    auto reading = _client.repository().queryIsSynced(_client.context());
    const bool synced = co_await std::move(reading);
    co_return synced;
}

// Either sign is enough: a recorded start time or a running handler. The handler is asked only
// after its presence is confirmed.
bool DocumentManager::isSyncing() const
{
    return _client.syncStartTime() > 0 || (_client.hasCloudHandler() && _client.cloudHandler().isRunning());
}

QCoro::Task<CloudStat> DocumentManager::getCloudStat()
{
    auto asking = _client.cloudQuota();
    const std::int64_t total = co_await std::move(asking);
    auto reading = _client.repository().getCloudSize(_client.context());
    const std::int64_t usage = co_await std::move(reading);
    // A negative usage is reported as 0, so -20 from the repository does not reach the caller.
    co_return CloudStat {total, std::max<std::int64_t>(usage, 0)};
}

QCoro::Task<std::int64_t> DocumentManager::getCloudSequence()
{
    auto reading = _client.repository().getSequence(_client.context());
    const std::int64_t sequence = co_await std::move(reading);
    co_return sequence;
}

void DocumentManager::sync(bool fateMode, bool showError)
{
    syncTrigger(fateMode ? EmergencyLevel::fate : EmergencyLevel::_immediate, showError);
}

void DocumentManager::checkout(bool showError)
{
    syncTrigger(EmergencyLevel::_immediateCheckout, showError);
}

void DocumentManager::uploadAllowOverwrite(std::int64_t sequence)
{
    // Set before the sync is triggered, so that the run started next already finds the sequence.
    _client.setAllowOverwriteSequence(sequence);
    sync(false, true);
}

QCoro::Task<> DocumentManager::optimizeCloudSpace()
{
    // Awaited first, so the compress setting is stored before the checkout begins; if storing
    // fails, no checkout is triggered.
    auto storing = _client.setCompress(true);
    co_await std::move(storing);
    checkout(false);
}

// The query runs without the lock, since deleteDocuments takes it itself. If nothing is found,
// that call returns at once and no sync follows.
QCoro::Task<> DocumentManager::cleanUnEntity()
{
    auto reading = _client.repository().queryInCleanUnEntity(_client.context());
    const QList<std::int64_t> ids = co_await std::move(reading);
    auto deleting = deleteDocuments(ids, EmergencyLevel::important);
    co_await std::move(deleting);
}

QCoro::Task<QString> DocumentManager::snapshot(
    QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip)
{
    auto writing = _client.snapshot(std::move(folder), std::move(name), uid, gzip);
    const QString file = co_await std::move(writing);
    co_return file;
}

// The sync is triggered only after the restore has finished; if the restore throws, it is skipped.
QCoro::Task<> DocumentManager::recover(QString file)
{
    auto restoring = _client.recover(std::move(file));
    co_await std::move(restoring);
    syncTrigger(EmergencyLevel::normal);
}

// Removes both the stored conflict files and those extracted by getConflictData. The results are
// ignored, so a folder that cannot be removed does not fail a deletion or resolution already
// written.
void DocumentManager::cleanConflictData(const DocumentResourceManager &resources, const QString &cid)
{
    QDir(resources.conflictFolder(cid)).removeRecursively();
    QDir(resources.conflictCacheFolder(cid)).removeRecursively();
}
