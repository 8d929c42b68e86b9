#include "module/sync/dat_file_applier.h"

#include "entity/po/file_value.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/file/attr_value_file.h"
#include "entity/sync/file/dat_decoder.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/document_path.h"
#include "entity/sync/trash/trash_file.h"
#include "module/sync/attr_file_stages.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/repair_list.h"
#include "module/sync/scratch_folder.h"
#include "util/app_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace {

[[noreturn]] void stopped()
{
    throw AppException(QStringLiteral("sync shutdown"));
}

bool holdsFile(const DocumentAttr &attr)
{
    return attr.mark()->kind() == AttrMark::Kind::File;
}

} // namespace

struct DatFileApplier::Package
{
    QString file;
    std::int64_t sequence = 0;
    bool intact = false;
    bool own = false;
    bool firstDownload = false;
    qint64 updateRegionLength = 0;
    QStringList stagedFiles;
    QStringList deletedCids;
    // The trash log a compaction package carries, taken over once the merge succeeded.
    QString trashCopy;
    // The remote records by cid (a later one replaces an earlier) and the cids in reading order.
    QHash<QString, DocumentSpecialClient> records;
    QStringList order;
    // The reader, which holds back the new base copies until the rows are being written.
    DatDecoder *reader = nullptr;
};

DatFileApplier::DatFileApplier(DocSyncClient &client)
    : _client(client)
{ }

QCoro::Task<std::int64_t> DatFileApplier::apply(std::int64_t localSequence, QString file,
    DocumentStatusManager::Batch *batch, bool firstDownload, bool linearSequence)
{
    const DocumentResourceManager resources = _client.resourceManager();
    const QString diffPath = resources.docDiffPath();
    DatDecoder reader(file, localSequence);
    reader.rebuildOn(_client.rebuildPool());
    if (linearSequence && reader.sequence() != localSequence + 1)
        throw AppException(QStringLiteral("不是连续的序列号"));
    DiffBaseFile::cleanStagedDiffFile(diffPath);
    Package package;
    package.file = file;
    package.sequence = reader.sequence();
    package.intact = reader.isIntact();
    package.firstDownload = firstDownload;
    package.own = !firstDownload && reader.deviceId() == _client.context().deviceId;
    std::int64_t sequence = 0;
    try {
        const ScratchFolder work(resources, QStringLiteral("datDecode"));
        // The files of deleted documents stay and the trash log the package carries goes to the work
        // folder: nothing of this device changes before the whole package was read and merged.
        const DatDecoder::Folders folders {work.path(QStringLiteral("trash")), resources.docAttrPath(),
            diffPath, work.path(QStringLiteral("decode")), true, true};
        package.trashCopy = folders.trashPath;
        const auto keep = [&package](DocumentSpecialClient &&record) {
            if (!package.records.contains(record.cid))
                package.order.append(record.cid);
            package.records.insert(record.cid, std::move(record));
        };
        const auto levelOf = [this](int type) { return _client.getDocumentLevel(type); };
        const auto marksOf = [this](int type) -> const QList<AttrMarkPtr> & {
            return _client.getAllDocumentAttrMarks(type);
        };
        const auto logError = [this](const QString &line) { _client.logger().error(line); };
        reader.decode(package.own, folders, keep, levelOf, marksOf, logError);
        // The new base copies go to the stage folder while the local rows are read and written.
        reader.startStagedCopies();
        package.updateRegionLength = reader.updateRegionLength();
        package.stagedFiles = reader.stagedFiles();
        package.deletedCids = reader.deletedCids();
        package.reader = &reader;
        if (_client.isShutdown())
            stopped();
        auto merging = merge(package, batch);
        sequence = co_await std::move(merging);
    } catch (...) {
        reader.closeDecoder();
        reader.dropStagedCopies();
        DiffBaseFile::cleanStagedDiffFile(diffPath);
        throw;
    }
    reader.closeDecoder();
    co_return sequence;
}

QCoro::Task<std::int64_t> DatFileApplier::merge(Package &package, DocumentStatusManager::Batch *batch)
{
    const OperateContext context = _client.context();
    const DocumentResourceManager resources = _client.resourceManager();
    DocumentRepositoryHolder &repository = _client.repository();
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    // An account switch does not wait for the engine lock: whatever goes through the client's current
    // account after a wait is checked to still be this package's account.
    const auto requireSameUser = [this, &context] {
        if (_client.context().userId != context.userId)
            throw AppException(QStringLiteral("账号已切换，文档操作已取消"));
    };
    requireSameUser();
    // The stored cloud size is read while the local rows are: one wait for both. Only sessions of
    // this engine write it, and they wait for the lock.
    auto reading = repository.queryByCid(context, package.order);
    auto sizing = repository.getCloudSize(context);
    const QList<DocumentClient> locals = co_await std::move(reading);
    const std::int64_t storedCloudSize = co_await std::move(sizing);
    if (_client.isShutdown())
        stopped();

    QList<DocumentSpecialClient> modified;
    QList<DocumentSpecialClient> created;
    QList<DocumentClient> deleted;
    // Documents of another device's package whose values this device could not rebuild.
    QStringList unrebuilt;
    std::int64_t deletedSize = 0;
    // Conflict copies are written before the rows; each is the other side's value of one attribute.
    QList<std::pair<QString, DocumentAttrPtr>> conflictCopies;
    for (DocumentClient local : locals) {
        const auto found = package.records.find(local.cid);
        if (found == package.records.end())
            continue;
        DocumentSpecialClient remote = std::move(*found);
        package.records.erase(found);
        remote.id = local.id;
        remote.pid = local.pid;
        if (package.intact) {
            // A whole package carries every document whole: its record length is the size.
            remote.sizeChanged = remote.size != local.size;
        } else {
            remote.size += local.size;
        }
        if (remote.change == ChangeState::deleted) {
            local.changed += 1;
            deleted.append(local);
            deletedSize += remote.size;
            continue;
        }
        if (local.change == ChangeState::deleted)
            continue;
        remote.conflict = local.conflict;
        remote.modifyChange = 0;
        if (package.own) {
            remote.status = local.status;
            remote.changed = local.changed;
            remote.attrs.clear();
        } else {
            if (remote.status & statusPatchFailed)
                unrebuilt.append(remote.cid);
            local.status = ChangeState::remove(local.status, statusPatchFailed);
            remote.status |= local.status;
            remote.changed = local.changed + 1;
            bool localWins = true;
            if (local.change > 0 && _client.getRegister(local.type)->keepLatestMark()) {
                auto deciding = localIsLatest(context, local, remote);
                localWins = co_await std::move(deciding);
            }
            QList<DocumentAttrPtr> kept;
            for (const DocumentAttrPtr &attr : std::as_const(remote.attrs)) {
                const AttrMark &mark = *attr->mark();
                const bool conflict = mark.hasConflict(local.change, remote.change);
                if (conflict && mark.userResolveConflict()) {
                    remote.conflict |= mark.mask();
                    *remote.modifyChange |= mark.mask();
                    conflictCopies.append({remote.cid, attr});
                } else if (conflict && localWins) {
                    continue;
                } else {
                    *remote.modifyChange |= mark.mask();
                    kept.append(attr);
                }
            }
            remote.attrs = kept;
        }
        remote.change = local.change;
        remote.storedChange = local.change;
        modified.append(std::move(remote));
    }
    for (const QString &cid : std::as_const(package.order)) {
        const auto found = package.records.find(cid);
        if (found == package.records.end() || found->change != ChangeState::created)
            continue;
        DocumentSpecialClient record = std::move(*found);
        record.change = ChangeState::synced;
        if (!package.own && (record.status & statusPatchFailed))
            unrebuilt.append(record.cid);
        created.append(std::move(record));
    }

    DocumentWrite write;
    write.firstDownload = package.firstDownload;
    AttrFileStages stages(resources);
    if (!created.isEmpty()) {
        auto reserving = repository.nextDocumentId(context);
        std::int64_t next = co_await std::move(reserving);
        for (DocumentSpecialClient &record : created)
            record.id = next++;
    }
    if (!created.isEmpty() || !modified.isEmpty()) {
        auto mapping = mapReferences(created, modified);
        co_await std::move(mapping);
        for (QList<DocumentSpecialClient> *list : {&created, &modified}) {
            const bool replacing = list == &modified;
            for (DocumentSpecialClient &record : *list) {
                for (DocumentAttrPtr &attr : record.attrs) {
                    if (!holdsFile(*attr))
                        continue;
                    const AttrMarkPtr mark = std::const_pointer_cast<AttrMark>(attr->mark());
                    const QString source = attr->value().value<FileValue>().path;
                    if (source.isEmpty()) {
                        if (replacing)
                            stages.clear(record.cid, mark);
                        continue;
                    }
                    const QString target
                        = resources.attrFile(record.cid, mark->mask(), DocumentPath::fileName(source));
                    stages.stage(record.cid, mark, source, target);
                    attr = mark->documentAttr(QVariant::fromValue(FileValue {target}));
                }
            }
        }
        write.createDocuments = DocumentSpecialClient::plainList(created);
        write.createEntities = created;
        write.modifyDocuments = DocumentSpecialClient::plainList(modified);
        // Each was found by the cid of a local row read under the lock held still.
        write.modifiedByCid = true;
        for (const DocumentSpecialClient &record : std::as_const(modified)) {
            if (!record.attrs.isEmpty())
                write.modifyEntities.append(record);
        }
    }
    // Deleted here are the documents this device still holds live.
    QList<DocumentClient> removing;
    for (const DocumentClient &row : std::as_const(deleted)) {
        if (row.change == ChangeState::deleted)
            continue;
        _client.getRegister(row.type);
        DocumentPath::checkCid(row.cid);
        removing.append(row);
        write.deleteDocuments.append(row.id);
    }
    write.deleteEntities = removing;
    for (const auto &[cid, attr] : std::as_const(conflictCopies))
        AttrValueFile::encodeValueToFile(attr->value(), resources.conflictFile(cid, attr->mark()->mask()));
    if (!write.isEmpty()) {
        auto writing = repository.write(context, std::move(write));
        // The rows are on their way with their values; the values here are let go meanwhile.
        for (QList<DocumentSpecialClient> *list : {&created, &modified}) {
            for (DocumentSpecialClient &record : *list)
                record.attrs.clear();
        }
        // The new base copies are on their way to the stage folder; they replace the old copies only
        // once the rows are written. The write is awaited even when staging failed.
        std::exception_ptr staging;
        try {
            package.reader->writeStagedCopies();
        } catch (...) {
            staging = std::current_exception();
        }
        co_await std::move(writing);
        if (staging)
            std::rethrow_exception(staging);
    }
    // The dependants are looked up once the package's own changes are written: an entity it moved
    // away from a deleted one stays.
    QList<std::int64_t> dependants;
    if (!removing.isEmpty()) {
        auto asking = repository.dependents(context, removing);
        dependants = co_await std::move(asking);
    }
    stages.commit();
    QList<DocumentClient> deletedNotice;
    if (!deleted.isEmpty()) {
        if (!package.intact)
            TrashFile::appendTrashFile(resources.obtainTrashFile(), package.sequence, deleted);
        for (DocumentClient row : std::as_const(removing)) {
            row.change = ChangeState::deleted;
            if (row.conflict != 0) {
                row.conflict = 0;
                DocumentManager::cleanConflictData(resources, row.cid);
            }
            _client.getRegister(row.type)->onDelete(row);
            deletedNotice.append(row);
        }
        if (!dependants.isEmpty()) {
            requireSameUser();
            auto cascading = _client.manager().deleteDocumentsHeld(dependants, guard);
            const QList<DocumentClient> more = co_await std::move(cascading);
            deletedNotice.append(more);
        }
    }
    for (const QString &cid : std::as_const(package.deletedCids)) {
        resources.removeAttrFolder(cid);
        DiffBaseFile::removeBase(resources.docDiffPath(), cid);
    }
    package.reader->writeStagedCopies();
    DiffBaseFile::commitStagedDiffFile(resources.docDiffPath(), package.stagedFiles);
    if (package.intact) {
        if (QFileInfo::exists(package.trashCopy))
            AttrFileStages::replaceFile(package.trashCopy, resources.obtainTrashFile());
        AttrFileStages::replaceFile(package.file, package.file + QStringLiteral(".intact"));
    }
    // The sequence moves only now that the rows and files it covers are in place, and together
    // with the cloud size in one settings write.
    const std::int64_t size = package.updateRegionLength - deletedSize - DatFormat::headerSize;
    const std::int64_t cloudSize = package.intact ? size : storedCloudSize + size;
    requireSameUser();
    // Listed before the sequence moves past the package: the next session takes their values whole.
    if (!unrebuilt.isEmpty()) {
        RepairList::add(resources.obtainRepairFile(), unrebuilt);
        _client.noteValuesNotApplied(int(unrebuilt.size()));
    }
    auto storing = _client.changeSequence(context, package.sequence, cloudSize);
    co_await std::move(storing);
    guard.release();

    DocumentStatusManager &status = _client.statusManager();
    status.onDocumentCreate(DocumentSpecialClient::plainList(created), false, batch);
    status.onDocumentModify(DocumentSpecialClient::plainList(modified), false, batch);
    if (!deletedNotice.isEmpty())
        status.onDocumentDelete(deletedNotice, false, batch);
    co_return package.sequence;
}

QCoro::Task<bool> DatFileApplier::localIsLatest(
    OperateContext context, const DocumentClient &local, const DocumentSpecialClient &remote)
{
    const AttrMarkPtr &latest = _client.getRegister(local.type)->keepLatestMark();
    for (qsizetype i = remote.attrs.size() - 1; i >= 0; --i) {
        const DocumentAttrPtr &attr = remote.attrs[i];
        if (!(*attr->mark() == *latest))
            continue;
        DocumentAttrPtr mine = latest->documentAttr(QVariant());
        auto filling = _client.repository().fillDocumentEntity(
            context, {FillDocumentAttr {local.id, local.type, {mine}}});
        co_await std::move(filling);
        co_return mine->value().toLongLong() >= attr->value().toLongLong();
    }
    co_return true;
}

QCoro::Task<> DatFileApplier::mapReferences(
    QList<DocumentSpecialClient> &created, QList<DocumentSpecialClient> &modified)
{
    QHash<QString, std::int64_t> ids;
    for (const QList<DocumentSpecialClient> *list : {&created, &modified}) {
        for (const DocumentSpecialClient &record : *list)
            ids.insert(record.cid, record.id);
    }
    QList<std::pair<DocumentAttrPtr *, QString>> queued;
    QStringList asked;
    QSet<QString> askedSet;
    for (QList<DocumentSpecialClient> *list : {&created, &modified}) {
        for (DocumentSpecialClient &record : *list) {
            for (DocumentAttrPtr &attr : record.attrs) {
                if (!attr->mark()->mappingCid())
                    continue;
                const QString cid = attr->value().toString();
                if (cid.isEmpty()) {
                    attr = attr->mark()->documentAttr(QVariant::fromValue<qint64>(0));
                    continue;
                }
                queued.append({&attr, cid});
                if (!ids.contains(cid) && !askedSet.contains(cid)) {
                    askedSet.insert(cid);
                    asked.append(cid);
                }
            }
        }
    }
    if (!asked.isEmpty()) {
        auto reading = _client.repository().queryIdByCid(_client.context(), asked);
        const QList<DocumentId> found = co_await std::move(reading);
        for (const DocumentId &id : found)
            ids.insert(id.cid, id.id);
    }
    QSet<QString> warned;
    for (auto &[attr, cid] : queued) {
        const auto found = ids.constFind(cid);
        if (found == ids.constEnd() && !warned.contains(cid)) {
            warned.insert(cid);
            _client.logger().warn(QStringLiteral("文档CID映射ID失败，cid:") + cid);
        }
        const qint64 id = found == ids.constEnd() ? 0 : *found;
        *attr = (*attr)->mark()->documentAttr(QVariant::fromValue(id));
    }
}
