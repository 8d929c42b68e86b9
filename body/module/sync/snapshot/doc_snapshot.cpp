/*
 * Writes a user's undeleted documents page by page into one snapshot file and reads such a file
 * back into the current library. snapshot takes pages from the repository, writePage loads their
 * values and passes them to the encoder, and compression follows once the engine lock is released.
 * recover first unpacks a compressed file, then _recover reads the file twice under the lock: one
 * pass gathers cids, the other decodes the new documents, which restorePage creates. The cid-to-id
 * table is complete before the second pass, so a reference may point to a document that comes
 * later in the file.
 */
#include "module/sync/snapshot/doc_snapshot.h"

#include "entity/po/file_value.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/trash/document_path.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/document_page_fill.h"
#include "module/sync/scratch_folder.h"
#include "module/sync/snapshot/bak_decoder.h"
#include "module/sync/snapshot/bak_encoder.h"
#include "module/sync/snapshot/bak_format.h"
#include "module/sync/snapshot/gzip_file.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

// cids asked of the library per query.
constexpr qsizetype cidQueryChunk = 999;

// The memory the document's texts take.
qint64 textBytes(const DocumentSpecialClient &document)
{
    qint64 bytes = 0;
    for (const DocumentAttrPtr &attr : document.attrs) {
        // Only string values count, at two bytes a QChar: 1,000 characters add 2,000 bytes, so
        // about 4.2 million characters reach the 8 MiB page limit.
        if (attr->value().typeId() == QMetaType::QString)
            bytes += attr->value().toString().size() * qint64(sizeof(QChar));
    }
    return bytes;
}

// Compares the user id alone. It is called after waits, when the engine's context may no longer be
// the one the operation captured.
void requireSameUser(const DocSyncClient &client, const OperateContext &context)
{
    if (client.context().userId != context.userId)
        throw AppException(QStringLiteral("账号已切换，文档操作已取消"));
}

// Moves an extracted file to its place in the attribute folder (a copy when it cannot be moved).
void placeFile(const QString &source, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw AppException(QStringLiteral("无法创建文件夹:") + QFileInfo(target).path());
    // QFile::rename and QFile::copy both refuse an existing target, so an older file has to go
    // first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw AppException(QStringLiteral("无法删除文件:") + target);
    if (!QFile::rename(source, target) && !QFile::copy(source, target))
        throw AppException(QStringLiteral("无法复制文件:") + source);
}

} // namespace

DocSnapshot::DocSnapshot(DocSyncClient &client)
    : _client(client)
{ }

QString DocSnapshot::defaultName(const QDateTime &time)
{
    // Characters that are no date field pass through toString unchanged, so the Chinese text needs
    // no quoting: 2 March 2024, 09:05:07 ends in 2024年03月02日09时05分07秒.
    return time.toString(QStringLiteral("墨岚快照_yyyy年MM月dd日HH时mm分ss秒"));
}

QCoro::Task<QString> DocSnapshot::snapshot(
    QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString fileName = (name ? *name : defaultName(now)) + QStringLiteral(".bak");
    // The name may come from the caller, so it is checked before it becomes part of a path.
    DocumentPath::checkPlainName(fileName);
    const QString path = QDir(folder).filePath(fileName);
    // A given uid is paired with this device's id. Without one the current context is copied here,
    // to be compared once the lock is held.
    const OperateContext context
        = uid ? _client.obtainOperateContext(*uid, _client.context().deviceId) : _client.context();
    {
        // The inner block limits the lock to reading and writing; the compression below starts
        // after the guard is gone.
        auto locking = _client.lock().lock();
        EngineLock::Guard guard = co_await std::move(locking);
        // The account may have changed during the wait for the lock. An explicit uid does not
        // depend on the current account, so it needs no check.
        if (!uid)
            requireSameUser(_client, context);
        _client.logger().debug(QStringLiteral("执行快照操作"));
        BakEncoder encoder(path, now.toSecsSinceEpoch());
        // Pages count from 1 and the first empty one ends the loop, so a user without documents
        // still gets a file holding just the header.
        for (int page = 1;; ++page) {
            auto reading = _client.repository().queryByUnDeleted(context, page);
            QList<DocumentClient> documents = co_await std::move(reading);
            if (documents.isEmpty())
                break;
            auto writing = writePage(context, documents, encoder);
            co_await std::move(writing);
        }
        encoder.finishEncode();
        _client.logger().debug(QStringLiteral("结束快照操作"));
    }
    if (gzip) {
        auto job = [path] { GzipFile::compressInPlace(path, gzipLevel); };
        co_await runInBackground(std::move(job));
    }
    co_return path;
}

// The reference parameters stay valid across the wait because the caller's frame is suspended on
// this call.
QCoro::Task<> DocSnapshot::writePage(
    const OperateContext &context, QList<DocumentClient> &documents, BakEncoder &encoder)
{
    auto filling = DocumentPageFill::fill(_client, context, documents);
    const QList<QList<DocumentAttrPtr>> values = co_await std::move(filling);
    QList<FillDocumentAttr> fills;
    fills.reserve(documents.size());
    // values[i] must belong to documents[i]; the fills keep that same order for the encoder.
    for (qsizetype i = 0; i < documents.size(); ++i) {
        DocumentClient &document = documents[i];
        // The record's mask: every attribute of the type.
        document.change = 0;
        // Attributes with masks 1, 4 and 8 give 13. The mask is built from the very list that goes
        // into the fill, so the set bits and the values written agree.
        for (const DocumentAttrPtr &attr : values[i])
            document.change |= attr->mark()->mask();
        fills.append(FillDocumentAttr {document.id, document.type, values[i]});
    }
    encoder.encode(documents, fills);
}

QCoro::Task<> DocSnapshot::recover(QString file)
{
    const QString temp = file + QStringLiteral(".temp");
    // The failure is held back so that the temporary file is removed on success and failure alike
    // before the exception goes on.
    std::exception_ptr failure;
    try {
        QString source = file;
        // The content decides whether to unpack, not the file's extension.
        if (GzipFile::isGzip(file)) {
            auto job = [file, temp] { GzipFile::decompress(file, temp, BakFormat::maxInflatedSize); };
            co_await runInBackground(std::move(job));
            source = temp;
        }
        auto restoring = _recover(source);
        co_await std::move(restoring);
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(temp);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> DocSnapshot::_recover(QString file)
{
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    const OperateContext context = _client.context();
    const ScratchFolder scratch(_client.resourceManager(), QStringLiteral("bakDecode"));
    const QString decodeFolder = scratch.path();
    const auto levelOf = [this](int type) { return _client.getDocumentLevel(type); };
    const auto markMapOf = [this](int type) { return _client.getDocumentAttrMarkMap(type); };
    _client.logger().debug(QStringLiteral("执行恢复操作"));
    std::exception_ptr failure;
    try {
        _client.logger().debug(QStringLiteral("开始解码资源文件 file:") + file);
        // First the whole file is checked, and the cids it holds and names are gathered.
        QStringList order;
        // held has the cids with a record in the file; named adds the cids that references
        // mention, which may exist only in the library.
        QSet<QString> held;
        QSet<QString> named;
        {
            BakDecoder checking(file);
            while (!checking.atEnd()) {
                const DocumentSpecialClient document = checking.decodeNext(QString(), levelOf, markMapOf);
                // A repeated cid enters the order once, so it can take no second id.
                if (!held.contains(document.cid)) {
                    held.insert(document.cid);
                    order.append(document.cid);
                }
                named.insert(document.cid);
                for (const DocumentAttrPtr &attr : document.attrs) {
                    const QString reference
                        = attr->mark()->mappingCid() ? attr->value().toString() : QString();
                    if (!reference.isEmpty())
                        named.insert(reference);
                }
            }
        }
        requireSameUser(_client, context);
        auto asking = existingIds(context, QStringList(named.begin(), named.end()));
        QHash<QString, std::int64_t> ids = co_await std::move(asking);
        named.clear();
        held.clear();
        // The new documents get the ids that follow the library's, in file order.
        auto reserving = _client.repository().nextDocumentId(context);
        std::int64_t next = co_await std::move(reserving);
        QSet<QString> fresh;
        // If the next id is 501 and the file holds a, b and c with b already in the library, a
        // gets 501, c gets 502 and b keeps its own.
        for (const QString &cid : std::as_const(order)) {
            if (ids.contains(cid))
                continue;
            ids.insert(cid, next++);
            fresh.insert(cid);
        }
        order.clear();

        BakDecoder reader(file);
        QList<DocumentSpecialClient> page;
        QSet<QString> warned;
        std::int64_t restored = 0;
        qint64 pageBytes = 0;
        while (!reader.atEnd()) {
            // A cid the library holds, or met before in this file, is left as it is: only read.
            const bool wanted = fresh.contains(reader.peekCid());
            // Unwanted records are decoded too, since that is what moves the reader on to the next
            // one.
            DocumentSpecialClient document
                = reader.decodeNext(wanted ? decodeFolder : QString(), levelOf, markMapOf);
            // Taking the cid out of fresh makes wanted false for a later record with the same cid,
            // so the first record wins.
            if (wanted && fresh.remove(document.cid)) {
                pageBytes += textBytes(document);
                page.append(std::move(document));
            }
            // A page goes out at 500 documents, at 8 MiB of text or at the end of the file. The
            // document that crosses the byte limit still belongs to it: 7 MiB followed by a 3 MiB
            // document makes a page of 10 MiB.
            if (page.size() < BakFormat::restorePageSize && pageBytes < BakFormat::restorePageBytes
                && !reader.atEnd())
                continue;
            pageBytes = 0;
            // The file may end with records that were all skipped, which leaves nothing to write.
            if (!page.isEmpty()) {
                restored += page.size();
                // The page is handed on whole: its texts go once they are on their way.
                auto writing = restorePage(context, std::exchange(page, {}), ids, warned);
                co_await std::move(writing);
            }
            // The page's file values point into this folder until restorePage has placed them, so
            // it is cleared only after that call is done.
            scratch.clear();
        }
        reader.closeDecoder();
        _client.logger().debug(QStringLiteral("已恢复%1个文档").arg(restored));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    _client.logger().debug(QStringLiteral("结束恢复操作"));
}

QCoro::Task<QHash<QString, std::int64_t>> DocSnapshot::existingIds(
    const OperateContext &context, QStringList cids)
{
    QHash<QString, std::int64_t> ids;
    // 2,500 cids make three queries, of 999, 999 and 502. A cid the library does not know is
    // simply absent from the result.
    for (qsizetype start = 0; start < cids.size(); start += cidQueryChunk) {
        auto asking = _client.repository().queryIdByCid(context, cids.mid(start, cidQueryChunk));
        const QList<DocumentId> found = co_await std::move(asking);
        for (const DocumentId &id : found)
            ids.insert(id.cid, id.id);
    }
    co_return ids;
}

// ids and warned belong to _recover and outlive the page; sharing warned between pages logs an
// unresolved cid once per restore.
QCoro::Task<> DocSnapshot::restorePage(const OperateContext &context, QList<DocumentSpecialClient> page,
    const QHash<QString, std::int64_t> &ids, QSet<QString> &warned)
{
    // The files go to the folder of the current account, and a failure clears them there: only
    // while it is still the account the restore reads for.
    requireSameUser(_client, context);
    const DocumentResourceManager &resources = _client.resourceManager();
    QList<DocumentClient> created;
    try {
        for (DocumentSpecialClient &document : page) {
            document.id = ids.value(document.cid);
            // -1 has all bits set, so the mask covers every attribute.
            document.change = -1;
            for (DocumentAttrPtr &attr : document.attrs) {
                const auto &mark = attr->mark();
                if (mark->mappingCid()) {
                    const QString cid = attr->value().toString();
                    // 0 stands for no document: an empty reference gives it silently, an
                    // unresolved one with a warning.
                    const std::int64_t id = cid.isEmpty() ? 0 : ids.value(cid, 0);
                    if (!cid.isEmpty() && id == 0 && !warned.contains(cid)) {
                        warned.insert(cid);
                        _client.logger().warn(QStringLiteral("文档CID映射ID失败，cid:") + cid);
                    }
                    attr = mark->documentAttr(QVariant::fromValue<qint64>(id));
                } else if (mark->kind() == AttrMark::Kind::File) {
                    const QString extracted = attr->value().value<FileValue>().path;
                    if (extracted.isEmpty())
                        continue;
                    const QString target
                        = resources.attrFile(document.cid, mark->mask(), DocumentPath::fileName(extracted));
                    placeFile(extracted, target);
                    // The value must name the final place, because the extracted file's folder is
                    // cleared after the page.
                    attr = mark->documentAttr(QVariant::fromValue(FileValue {target}));
                }
            }
        }
        requireSameUser(_client, context);
        // Taken before the page is moved into create, since both the cleanup and the status call
        // need the documents afterwards.
        created = DocumentSpecialClient::plainList(page);
        auto writing = _client.repository().create(context, std::move(page));
        co_await std::move(writing);
    } catch (...) {
        // The page's documents were not created: their files go too.
        if (created.isEmpty())
            created = DocumentSpecialClient::plainList(page);
        for (const DocumentClient &document : std::as_const(created)) {
            // A folder that cannot be removed must not keep the remaining ones from being tried.
            try {
                resources.removeAttrFolder(document.cid);
            } catch (...) {
                // The failure that got here is the one reported.
            }
        }
        throw;
    }
    // Stands outside the try block: once the documents exist, a failure here must not remove their
    // files.
    _client.statusManager().onDocumentCreate(created, true);
}
