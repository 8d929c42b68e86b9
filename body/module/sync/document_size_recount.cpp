/*
 * Encodes the live documents page by page into a local package and saves the sizes that turn out
 * different. encode does the work and holds the engine lock from its first read to the end of the
 * package, so no document operation comes between two pages. run catches its failure, removes the
 * unfinished file and then has the folder cleaned.
 */
#include "module/sync/document_size_recount.h"

#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/file/dat_encoder.h"
#include "module/sync/doc_sync_client.h"
#include "module/sync/document_page_fill.h"
#include "module/sync/repository/document_basic_data_center.h"

#include <QFile>

#include <optional>

DocumentSizeRecount::DocumentSizeRecount(DocSyncClient &client)
    : _client(client)
{ }

QCoro::Task<> DocumentSizeRecount::run()
{
    if (_client.isShutdown())
        co_return;
    const QString path = _client.resourceManager().makeDatFile(QStringLiteral("0.intact"));
    std::exception_ptr failure;
    try {
        auto encoding = encode(path);
        co_await std::move(encoding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // By now the locals of encode are destroyed, so the lock is released and the encoder gone
        // before the file is removed.
        QFile::remove(path);
        _client.logger().warn(QStringLiteral("重置文档大小错误：") + DocSyncClient::errorText(failure));
    }
    _client.cleanDatDir();
}

QCoro::Task<> DocumentSizeRecount::encode(const QString &path)
{
    const OperateContext context = _client.context();
    const QString diffPath = _client.resourceManager().docDiffPath();
    DocumentRepositoryHolder &repository = _client.repository();
    auto locking = _client.lock().lock();
    EngineLock::Guard guard = co_await std::move(locking);
    // Made only after the first page was read: a shutdown during that read leaves nothing to
    // finish or delete.
    std::optional<DatEncoder> encoder;
    for (int page = 1;; ++page) {
        auto reading = repository.queryInCompress(context, page);
        QList<DocumentClient> rows = co_await std::move(reading);
        if (_client.isShutdown())
            break;
        if (page == 1) {
            QFile::remove(path);
            encoder.emplace(context.deviceId, path, 0, true);
        }
        if (rows.isEmpty())
            break;
        // Counted before deleted rows are dropped, since a full page of deleted documents must
        // still lead to the next one. A full final page costs one more read, which comes back
        // empty.
        const bool last = rows.size() < DocumentBasicDataCenter::pageSize;
        QList<DocumentClient> live;
        for (DocumentClient &row : rows) {
            if (row.change != ChangeState::deleted)
                live.append(std::move(row));
        }
        auto filling = DocumentPageFill::fill(_client, context, live);
        const QList<QList<DocumentAttrPtr>> values = co_await std::move(filling);
        // These point into `live`, which must not grow or be reallocated until the encoder is
        // done; sizeChanged is read from the same rows afterwards.
        QList<DocumentClient *> documents;
        for (DocumentClient &row : live)
            documents.append(&row);
        encoder->encodeUpdateRegion(diffPath, documents, values);
        QList<DocumentClient> changed;
        for (const DocumentClient &row : std::as_const(live)) {
            if (row.sizeChanged)
                changed.append(row);
        }
        if (!changed.isEmpty()) {
            auto saving = repository.modifyDocuments(context, changed);
            co_await std::move(saving);
        }
        if (last)
            break;
    }
    if (!encoder)
        co_return;
    if (_client.isShutdown())
        encoder->deleteEncode();
    else
        encoder->finishEncode();
}
