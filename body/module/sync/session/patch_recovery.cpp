/*
 * Rebuilds values that a failed patch left stale by replaying the cloud's packages in a scratch
 * folder. run calls repair and turns its failures into a count of documents left, letting two sync
 * errors through. repair first trims the list, then downloads and decodes without the engine lock,
 * and takes the lock for comparing with the current rows and writing. The rows read before the
 * lock merely choose the targets; those read under it decide what is written. Rows go first, then
 * files and base copies, and repaired documents leave the list last, so a failure on the way keeps
 * them listed.
 */
#include "module/sync/session/patch_recovery.h"

#include "entity/po/file_value.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/attr_value_file.h"
#include "entity/sync/file/dat_decoder.h"
#include "entity/sync/file/dat_folder.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/document_path.h"
#include "module/sync/attr_file_stages.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/repair_list.h"
#include "module/sync/scratch_folder.h"
#include "module/sync/session/sync_service.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <tuple>

PatchRecovery::PatchRecovery(DocSyncClient &client, SyncService &service)
    : _client(client)
    , _service(service)
{ }

QCoro::Task<> PatchRecovery::run()
{
    int left = 0;
    try {
        auto repairing = repair();
        left = co_await std::move(repairing);
    } catch (const DocSyncException &error) {
        // Another device's upload or a rate limit: the session waits or ends as for any checkout.
        if (error.error() == SyncErrorCode::multiDeviceSync || error.error() == SyncErrorCode::syncLimited)
            throw;
        _client.logger().error(QStringLiteral("文档修复失败，") + error.message());
        // The true count is unknown once repair has thrown, so 1 stands for "something is left".
        left = 1;
    } catch (...) {
        _client.logger().error(
            QStringLiteral("文档修复失败，") + DocSyncClient::errorText(std::current_exception()));
        left = 1;
    }
    // repair also answers 0 when it stops for a shutdown, so an interrupted repair is not reported
    // as missing values.
    if (left > 0 && !_client.isShutdown())
        _client.noteValuesNotApplied(left);
}

QCoro::Task<int> PatchRecovery::repair()
{
    const DocumentResourceManager resources = _client.resourceManager();
    const QString listFile = resources.obtainRepairFile();
    const QStringList listed = RepairList::read(listFile);
    if (listed.isEmpty())
        co_return 0;
    const OperateContext context = _client.context();
    auto querying = _client.repository().queryByCid(context, listed);
    const QList<DocumentClient> rows = co_await std::move(querying);
    // Documents deleted since, or whose flag went (a whole value arrived, or the author let it go),
    // need nothing more.
    QSet<QString> targets;
    for (const DocumentClient &row : rows) {
        if (row.change != ChangeState::deleted && (row.status & statusPatchFailed))
            targets.insert(row.cid);
    }
    QStringList settled;
    // A listed cid that has no row at all counts as settled too, since targets are taken from
    // rows.
    for (const QString &cid : listed) {
        if (!targets.contains(cid))
            settled.append(cid);
    }
    // Done before the checkout, so settled entries are gone even if the steps below fail.
    RepairList::remove(listFile, settled);
    if (targets.isEmpty() || _client.isShutdown())
        co_return 0;

    auto reading = _client.getClientSequence();
    const std::int64_t localSequence = co_await std::move(reading);
    CheckoutParam param;
    // Sequence 0 asks for the history from its start instead of from this device's position.
    param.sequence = 0;
    auto checking = _service.checkout(param);
    const CheckoutResult answer = co_await std::move(checking);
    if (_client.isShutdown())
        co_return 0;
    DocSyncException::handlerError(int(answer.error()));
    std::vector<DatResource> history;
    for (const DatResource &resource : answer.download()) {
        // The rebuilt values must match the state this device holds, so later packages are left
        // out: at local sequence 12, packages 10 and 12 are replayed and 13 is not.
        if (std::int64_t(resource.sequence()) <= localSequence)
            history.push_back(resource);
    }
    // A patch builds on the value before it, so the replay has to run upwards in sequence.
    std::sort(history.begin(), history.end(),
        [](const DatResource &a, const DatResource &b) { return a.sequence() < b.sequence(); });
    if (history.empty())
        co_return int(targets.size());

    const ScratchFolder scratch(resources, QStringLiteral("repair"));
    auto fetching = _client.resourceManager().download(history, {}, scratch.path(QStringLiteral("dat")));
    const QStringList files = co_await std::move(fetching);
    if (_client.isShutdown())
        co_return 0;

    // The values as the cloud's history leaves them, for these documents alone.
    QHash<QString, QHash<std::int64_t, DocumentAttrPtr>> values;
    QSet<QString> broken;
    DatDecoder::Folders folders;
    // The decoder gets scratch paths alone, so the base copies it builds stay apart from the live
    // ones until the rows are written.
    folders.trashPath = scratch.path(QStringLiteral("trash"));
    folders.attrPath = scratch.path(QStringLiteral("attr"));
    folders.diffPath = scratch.path(QStringLiteral("diff"));
    folders.decodePath = scratch.path(QStringLiteral("decode"));
    const auto keep = [&values, &broken](DocumentSpecialClient &&record) {
        if (record.change == ChangeState::deleted) {
            // A deletion forgets what was gathered so far; a later record of the same cid starts
            // afresh.
            values.remove(record.cid);
            return;
        }
        // A patch that fails in the replay as well makes the result unusable; such a document is
        // passed over below and stays listed.
        if (record.status & statusPatchFailed)
            broken.insert(record.cid);
        for (const DocumentAttrPtr &attr : std::as_const(record.attrs)) {
            // Just the values that travel as patches are gathered, and a later package overwrites
            // the earlier value under the same mask.
            if (attr->mark()->diffTransfer())
                values[record.cid].insert(attr->mark()->mask(), attr);
        }
    };
    const auto levelOf = [this](int type) { return _client.getDocumentLevel(type); };
    const auto marksOf
        = [this](int type) -> const QList<AttrMarkPtr> & { return _client.getAllDocumentAttrMarks(type); };
    for (const QString &file : files) {
        const QString package = DatFolder::tryDecodeGzip(file);
        // A whole package holds every value whole; any other holds the changes of its own sequence.
        auto reader = std::make_unique<DatDecoder>(package, 0);
        if (!reader->isIntact()) {
            const std::int64_t sequence = reader->sequence();
            reader->closeDecoder();
            reader = std::make_unique<DatDecoder>(package, sequence - 1);
        }
        reader->takeOnly(targets);
        reader->decode(false, folders, keep, levelOf, marksOf);
        // Committed after each package, because the patches of the next one need these base
        // copies.
        DiffBaseFile::commitStagedDiffFile(folders.diffPath, reader->stagedFiles());
    }

    const QString diffPath = resources.docDiffPath();
    DocumentRepositoryHolder &repository = _client.repository();
    // Taken only now, so that downloading and decoding do not hold up other work on the engine.
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    // The account may have changed during the awaits above, and these values belong to the one the
    // work began with.
    if (_client.context().userId != context.userId)
        throw AppException(QStringLiteral("账号已切换，文档操作已取消"));
    // Read again under the lock, since a row may have been edited, deleted or given a whole value
    // during the download.
    auto again = repository.queryByCid(context, QStringList(targets.cbegin(), targets.cend()));
    const QList<DocumentClient> locals = co_await std::move(again);
    QList<DocumentSpecialClient> modified;
    QList<std::pair<QString, DocumentAttrPtr>> conflictCopies;
    QStringList repaired;
    // The new base copies: (cid, mask, bytes), staged once the rows are written.
    QList<std::tuple<QString, std::int64_t, QByteArray>> bases;
    AttrFileStages stages(resources);
    for (const DocumentClient &local : locals) {
        if (local.change == ChangeState::deleted || !(local.status & statusPatchFailed)) {
            // Nothing is written for such a document, but it counts as repaired and so leaves the
            // list.
            repaired.append(local.cid);
            continue;
        }
        // Not being added to `repaired` keeps the document listed and flagged for a later session.
        if (broken.contains(local.cid) || !values.contains(local.cid))
            continue;
        DocumentSpecialClient record;
        record.copy(local);
        // Gives the field a value, which the |= operations below need before they dereference it.
        record.modifyChange = 0;
        for (const DocumentAttrPtr &attr : std::as_const(values[local.cid])) {
            const AttrMarkPtr mark = std::const_pointer_cast<AttrMark>(attr->mark());
            const std::optional<QByteArray> base
                = DiffBaseFile::readBase(folders.diffPath, local.cid, mark->mask());
            if (!base)
                continue;
            // The base is recorded even where the local text stays, because later patches from
            // other devices are made against the cloud's value.
            bases.append({local.cid, mark->mask(), *base});
            // The author changed the value here meanwhile: this device's text stays.
            if (local.change == ChangeState::created || (local.change > 0 && mark->has(local.change))) {
                // For a mark without user-resolved conflicts the local value stays as well, but no
                // copy of the cloud's is written.
                if (mark->userResolveConflict()) {
                    record.conflict |= mark->mask();
                    *record.modifyChange |= mark->mask();
                    conflictCopies.append({local.cid, attr});
                }
                continue;
            }
            *record.modifyChange |= mark->mask();
            DocumentAttrPtr value = attr;
            if (mark->kind() == AttrMark::Kind::File) {
                const QString source = attr->value().value<FileValue>().path;
                if (source.isEmpty()) {
                    stages.clear(local.cid, mark);
                } else {
                    const QString target
                        = resources.attrFile(local.cid, mark->mask(), DocumentPath::fileName(source));
                    stages.stage(local.cid, mark, source, target);
                    // The decoded file lies in the scratch folder, so the record has to carry the
                    // lasting path instead.
                    value = mark->documentAttr(QVariant::fromValue(FileValue {target}));
                }
            }
            record.attrs.append(value);
        }
        record.status = ChangeState::remove(local.status, statusPatchFailed);
        record.changed = local.changed + 1;
        // The change state is carried over, so edits made here that still wait for upload keep
        // waiting.
        record.change = local.change;
        record.storedChange = local.change;
        modified.append(record);
        repaired.append(local.cid);
    }
    // Written before the rows, so a row marked as in conflict already has its copy on disk.
    for (const auto &[cid, attr] : std::as_const(conflictCopies))
        AttrValueFile::encodeValueToFile(attr->value(), resources.conflictFile(cid, attr->mark()->mask()));
    if (!modified.isEmpty()) {
        DocumentWrite write;
        write.modifyDocuments = DocumentSpecialClient::plainList(modified);
        for (const DocumentSpecialClient &record : std::as_const(modified)) {
            // A record whose values all stayed local has no attributes and needs just its document
            // row written.
            if (!record.attrs.isEmpty())
                write.modifyEntities.append(record);
        }
        auto writing = repository.write(context, std::move(write));
        co_await std::move(writing);
        // The files move only after the rows are written; a failed write leaves the current files
        // in place.
        stages.commit();
    }
    // Clears what an earlier interrupted staging left, so that the commit below deals with this
    // run's bases.
    DiffBaseFile::cleanStagedDiffFile(diffPath);
    QStringList staged;
    for (const auto &[cid, mask, bytes] : std::as_const(bases))
        staged.append(DiffBaseFile::stage(diffPath, cid, mask, bytes));
    DiffBaseFile::commitStagedDiffFile(diffPath, staged);
    // Released before the status manager is told, so its handling does not run under the engine
    // lock.
    guard.release();
    if (!modified.isEmpty())
        _client.statusManager().onDocumentModify(DocumentSpecialClient::plainList(modified), false);
    RepairList::remove(listFile, repaired);
    // With 3 targets of which 2 were repaired the answer is 1, which run reports as not applied.
    co_return int(qsizetype(targets.size()) - repaired.size());
}
