/*
 * Collects the documents waiting for upload into one package and, once the caller has committed
 * that package, brings the local table in line with it. encode() reads the waiting set page by
 * page, rewrites copies of the records in memory and feeds them to an encoder that is created when
 * the first sendable document turns up. It sorts the encoded records into uploaded and deleted
 * lists, which commit() later works from. The caller runs encode(), then finish(), then either
 * commit() or discard(); finish(), the size getters and commit() dereference the encoder, so they
 * need isEmpty() to be false.
 */
#include "module/sync/session/waiting_package.h"

#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/file/dat_format.h"
#include "entity/sync/trash/diff_base_file.h"
#include "entity/sync/trash/trash_file.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/document_page_fill.h"
#include "module/sync/repository/document_basic_data_center.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

WaitingPackage::WaitingPackage(DocSyncClient &client, std::int64_t sequence)
    : _client(client)
    , _sequence(sequence)
{ }

WaitingPackage::~WaitingPackage() = default;

bool WaitingPackage::waitsForRepair(const DocumentClient &record, const QString &diffPath) const
{
    // A deletion carries no values, so a failed patch cannot hold it back.
    if (!(record.status & statusPatchFailed) || record.change == ChangeState::deleted)
        return false;
    // Uses the same choice of attributes as encode(): a created document sends each of its marks,
    // a changed one the marks in its change mask. One sent attribute that can travel as a diff and
    // has a base copy on disk is enough to hold back the whole document.
    for (const AttrMarkPtr &mark : _client.getAllDocumentAttrMarks(record.type)) {
        const bool sent = record.change == ChangeState::created || mark->has(record.change);
        if (sent && mark->diffTransfer()
            && QFileInfo::exists(DiffBaseFile::basePath(diffPath, record.cid, mark->mask())))
            return true;
    }
    return false;
}

QCoro::Task<> WaitingPackage::encode(
    int startKind, std::optional<qint64> sizeLimit, std::function<void()> starting)
{
    const OperateContext context = _client.context();
    const QString diffPath = _client.resourceManager().docDiffPath();
    auto locking = _client.lock().lock();
    // The guard lives until the coroutine ends, across every co_await below, so the waiting set
    // and the page numbers stay the same between reads. Nothing is written to the table here
    // either, so page 2 begins where page 1 ended.
    EngineLock::Guard guard = co_await std::move(locking);
    for (int page = 1;; ++page) {
        auto reading = _client.repository().queryWaitUpload(context, page);
        QList<DocumentClient> records = co_await std::move(reading);
        if (_client.isShutdown()) {
            _stopped = true;
            co_return;
        }
        // Reached when the previous page was exactly full: with 999 waiting documents page 1 is
        // not short, and page 2 comes back empty.
        if (records.isEmpty())
            co_return;
        // The engine lock holds the waiting set still: a short page is the last one.
        const bool last = records.size() < DocumentBasicDataCenter::pageSize;
        // The last-page test above has to come before this removal. A full page with one held-back
        // document would otherwise look short and end the loop with later pages unread.
        records.removeIf([this, &diffPath](const DocumentClient &record) {
            if (!waitsForRepair(record, diffPath))
                return false;
            _client.logger().warn(QStringLiteral("文档等待修复，暂不上传 cid:") + record.cid);
            ++_heldBack;
            return true;
        });
        if (records.isEmpty()) {
            if (last)
                co_return;
            continue;
        }
        // Created late, so that a waiting set made up of held-back documents leaves isEmpty()
        // true, makes no package file and announces no upload.
        if (!_encoder) {
            if (starting)
                starting();
            _client.emitUploadStart(startKind);
            const QString path = _client.resourceManager().makeDatFile(QString::number(_sequence));
            QFile::remove(path);
            _encoder = std::make_unique<DatEncoder>(context.deviceId, path, _sequence);
        }
        QList<DocumentClient> live;
        QList<std::int64_t> masks;
        for (DocumentClient &record : records) {
            if (record.change == ChangeState::deleted && record.chain.isEmpty()) {
                // Deleted while the package that created it was in doubt: it has no step here, and
                // its record must still read as a deletion (a new chain would read as a creation).
                record.chain = DocSyncUtil::makeDeletedChain(_sequence);
            } else {
                // Must run while record.change still holds the pending mask, since that field is
                // overwritten a few lines down.
                record.chain = DocSyncUtil::makeChain(record.chain, _sequence, record.change);
            }
            record.syncChange = true;
            record.modifyChange = 0;
            // Keeps the original change for choosing the values later; by then the record itself
            // reads as synced.
            masks.append(record.change);
            if (record.change == ChangeState::deleted)
                continue;
            // The copy is taken before the change is set to synced, so the page fill still sees
            // the pending mask.
            live.append(record);
            record.change = ChangeState::synced;
        }
        auto filling = DocumentPageFill::fill(_client, context, live);
        const QList<QList<DocumentAttrPtr>> filled = co_await std::move(filling);
        if (_client.isShutdown()) {
            _stopped = true;
            co_return;
        }
        _client.logger().debug(QStringLiteral("编码文档信息 page:%1 size:%2").arg(page).arg(records.size()));
        // A created document sends every value, a changed one the values of its change.
        QList<DocumentClient *> documents;
        QList<QList<DocumentAttrPtr>> values;
        // The filled lists exist for live records alone, so they need an index of their own. For
        // created A, deleted B and changed C, filled[0] belongs to A, B leaves the index where it
        // is, and filled[1] belongs to C.
        qsizetype next = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            // These pointers reach into the records list, which must not grow or shrink until the
            // encoder has returned.
            documents.append(&records[i]);
            QList<DocumentAttrPtr> sent;
            if (masks[i] != ChangeState::deleted) {
                for (const DocumentAttrPtr &attr : filled[next]) {
                    if (masks[i] == ChangeState::created || attr->mark()->has(masks[i]))
                        sent.append(attr);
                }
                ++next;
            }
            values.append(sent);
        }
        _encoder->encodeUpdateRegion(diffPath, documents, values, sizeLimit);
        for (const DocumentClient &record : std::as_const(records))
            (record.change == ChangeState::deleted ? _deleted : _uploaded).append(record);
        if (last)
            co_return;
    }
}

void WaitingPackage::finish()
{
    _encoder->finishEncode();
}

// Works without an encoder too: the staged diff copies are cleaned even when nothing was packed.
void WaitingPackage::discard()
{
    if (_encoder)
        _encoder->deleteEncode();
    DiffBaseFile::cleanStagedDiffFile(_client.resourceManager().docDiffPath());
}

QString WaitingPackage::filePath() const
{
    return _encoder ? _encoder->filePath() : QString();
}

std::int64_t WaitingPackage::size() const
{
    // Without a recorded length before the delete region the whole file counts. With 5000 bytes
    // before that region and 200 of deleted documents, the result is 4800 less the header.
    return _encoder->lengthBeforeDelete().value_or(fileSize()) - _encoder->deletedSize()
        - DatFormat::headerSize;
}

std::int64_t WaitingPackage::fileSize() const
{
    return QFileInfo(_encoder->filePath()).size();
}

// Call it once the service has accepted the package. The trash log is written before the rows are
// deleted, so documents whose deletion from the table fails are already logged.
QCoro::Task<> WaitingPackage::commit()
{
    const OperateContext context = _client.context();
    DocumentRepositoryHolder &repository = _client.repository();
    QList<DocumentClient> notice;
    if (!_deleted.isEmpty()) {
        TrashFile::appendTrashFile(_client.resourceManager().obtainTrashFile(), _sequence, _deleted);
        auto deleting = repository.deleteDocuments(context, _deleted);
        co_await std::move(deleting);
        notice.append(_deleted);
    }
    if (!_uploaded.isEmpty()) {
        auto locking = _client.lock().lock();
        // encode() gave up its lock when it returned, so rows may have changed since. Reading them
        // again and writing them back must happen under one lock, or an edit made in between would
        // be overwritten.
        EngineLock::Guard guard = co_await std::move(locking);
        QList<std::int64_t> ids;
        for (const DocumentClient &record : std::as_const(_uploaded))
            ids.append(record.id);
        auto reading = repository.queryById(context, ids);
        const QList<DocumentClient> rows = co_await std::move(reading);
        QHash<std::int64_t, DocumentClient> current;
        for (const DocumentClient &row : rows)
            current.insert(row.id, row);
        QList<DocumentClient> written;
        QList<DocumentClient> vanished;
        for (DocumentClient &record : _uploaded) {
            const auto row = current.constFind(record.id);
            // Deleted while its creation travelled: the cloud now holds it, so its deletion must
            // travel too, as a tombstone of its own.
            if (row == current.constEnd() || row->cid != record.cid) {
                // The chain built by encode() stays on the record; the raised counter marks the
                // deletion as newer than the packed state.
                record.changed += 1;
                record.change = ChangeState::deleted;
                record.conflict = 0;
                vanished.append(record);
                continue;
            }
            // Edited while the package travelled: the newer edit stays pending.
            if (record.changed < row->changed) {
                // If the record was packed at changed 5 and the row now stands at 7, the row's
                // mask replaces "synced" and the edit waits for the next package. The chain still
                // comes from the packed record, since that step was committed.
                record.changed = row->changed;
                record.conflict = row->conflict;
                record.change = row->change;
            }
            written.append(record);
        }
        auto writing = repository.modifyDocuments(context, written);
        co_await std::move(writing);
        notice.append(written);
        if (!vanished.isEmpty()) {
            // The old id may by now belong to a document with another cid, so each tombstone gets
            // a new one, counted up from the reserved number: 41, 42, 43 for three of them.
            auto reserving = repository.nextDocumentId(context);
            std::int64_t next = co_await std::move(reserving);
            for (DocumentClient &record : vanished)
                record.id = next++;
            DocumentWrite tombstones;
            tombstones.createDocuments = vanished;
            auto storing = repository.write(context, std::move(tombstones));
            co_await std::move(storing);
        }
    }
    _client.statusManager().onDocumentModify(notice, false);
    // Comes last, so an exception in the table writes above leaves the base copies as they were.
    DiffBaseFile::commitStagedDiffFile(_client.resourceManager().docDiffPath(), _encoder->stagedFiles());
}
