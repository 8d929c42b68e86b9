/*
 * Reads and writes the entity rows of one document type, steered by the Kind given at
 * construction: its function pointers choose the calls, its key lists and flag set the special
 * cases. Documents become rows in rowMaps(), which feeds two routes: the step methods return a
 * piece of a larger batch for the caller to send, while write() sends the rows at once and waits.
 * Reading goes the other way in fillDocumentEntity(), which fetches rows and puts their fields
 * into the requested attributes.
 */
#include "module/write/sync/handler/sync_type_handler.h"

#include "entity/po/file_value.h"
#include "module/sync/document/document_message.h"
#include "module/sync/error/doc_sync_exception.h"
#include "module/sync/error/sync_error_code.h"
#include "module/write/sync/writer_element_hooks.h"
#include "util/argument_error.h"
#include "util/text_loans.h"

#include <QHash>

using Json = nlohmann::ordered_json;
namespace message = document_message;

SyncTypeHandler::SyncTypeHandler(Kind kind)
    : _kind(std::move(kind))
{ }

// An empty list gives an empty array rather than null, and rows keep the order of the documents.
// Passing true for archive does not archive anything: it adds the column with 0, which marks the
// row as unarchived.
Json SyncTypeHandler::rowMaps(
    const QList<DocumentSpecialClient> &documents, bool archive, TextLoans *loans) const
{
    Json maps = Json::array();
    for (const DocumentSpecialClient &document : documents) {
        ColumnMap map = document.save();
        if (archive)
            map.insert(QStringLiteral("archive"), 0);
        maps.push_back(message::fromColumnMap(map, loans));
    }
    return maps;
}

SyncTypeHandler::KindCalls::WriteStep SyncTypeHandler::createStep(
    const QList<DocumentSpecialClient> &documents, bool firstDownload, TextLoans *loans) const
{
    return _kind.calls.addStep(newRows(documents, loans), firstDownload);
}

SyncTypeHandler::KindCalls::WriteStep SyncTypeHandler::modifyStep(
    const QList<DocumentSpecialClient> &documents, bool firstDownload, TextLoans *loans) const
{
    // No archive column is added to a modification, even for write records, since that start value
    // belongs to new rows.
    return _kind.calls.setStep(rowMaps(documents, false, loans), firstDownload);
}

SyncTypeHandler::KindCalls::WriteStep SyncTypeHandler::deleteStep(const QList<std::int64_t> &ids) const
{
    return _kind.calls.deleteStep(ids);
}

Json SyncTypeHandler::newRows(const QList<DocumentSpecialClient> &documents, TextLoans *loans) const
{
    return rowMaps(documents, _kind.writeRecord, loans);
}

// Shared by creation and modification, which differ in the send function and the archive flag. The
// firstDownload flag is passed for each kind, and KindCalls::writeRows drops it where the kind
// does not take it. If the write fails, the co_await throws and the names are not told.
QCoro::Task<> SyncTypeHandler::write(KindCalls::WriteRows send, std::int64_t uid,
    QList<DocumentSpecialClient> documents, bool archive, bool firstDownload)
{
    // Element names reach the index once the rows are written.
    WriterElementHooks::Held holding;
    // The texts are lent until the rows are written.
    TextLoans loans;
    ColumnMapRows rows;
    rows.rows = rowMaps(documents, archive, &loans);
    const QList<WriterElementHooks::NameNotice> names = holding.release();
    auto pending = send(uid, std::move(rows), firstDownload);
    co_await std::move(pending);
    WriterElementHooks::tell(names);
}

QCoro::Task<> SyncTypeHandler::createDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    return write(_kind.calls.addList, uid, std::move(documents), _kind.writeRecord, firstDownload);
}

QCoro::Task<> SyncTypeHandler::modifyDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    return write(_kind.calls.setList, uid, std::move(documents), false, firstDownload);
}

// Works in two passes: the values are gathered and checked first and set at the end, so a refused
// row leaves every attribute as it was.
QCoro::Task<> SyncTypeHandler::fillDocumentEntity(std::int64_t uid, QList<FillDocumentAttr> requests)
{
    // A later request for the same id replaces an earlier one.
    QHash<std::int64_t, FillDocumentAttr> byId;
    QList<std::int64_t> ids;
    for (const FillDocumentAttr &request : requests) {
        if (!byId.contains(request.id))
            ids.append(request.id);
        byId.insert(request.id, request);
    }
    // Every key is checked before anything is read or set.
    for (const FillDocumentAttr &request : std::as_const(byId)) {
        for (const DocumentAttrPtr &attr : request.attrs) {
            const QString &key = attr->mark()->key();
            // A book may be asked for cover, a chapter may not: the key is absent from the
            // chapter's fillKeys, and the call throws before the query.
            if (!_kind.fillKeys.contains(key))
                throw ArgumentError(QStringLiteral("docAttrKey"),
                    _kind.fillName + QStringLiteral(" fillDocumentEntity配置错误"), key);
        }
    }
    auto pending = _kind.calls.list(uid, std::move(ids));
    const Json rows = co_await std::move(pending);
    // A missing row, or an id asked for twice, leaves the counts apart.
    if (!rows.is_array() || qsizetype(rows.size()) != requests.size())
        throw ClientDocSyncException(
            SyncErrorCode::queryCountMismatch, SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
    QList<std::pair<DocumentAttrPtr, QVariant>> values;
    for (const Json &row : rows) {
        // The code after each refuse() uses the value just tested, so it relies on refuse() not
        // returning.
        if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer())
            message::refuse("行");
        // Rows are matched by id, so their order in the answer does not matter. An id that was not
        // asked for is reported like a wrong count.
        const auto found = byId.constFind(row["id"].get<std::int64_t>());
        if (found == byId.constEnd())
            throw ClientDocSyncException(SyncErrorCode::queryCountMismatch,
                SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
        for (const DocumentAttrPtr &attr : found->attrs) {
            const QString key = attr->mark()->key();
            const auto column = row.find(key.toStdString());
            if (column == row.end())
                message::refuse("行");
            QVariant value = message::toVariant(*column);
            // A file column is read as text and the attribute gets that text wrapped in a
            // FileValue; the cover of a book and the history of a chapter go this way.
            if (_kind.fileKeys.contains(key))
                value = QVariant::fromValue(FileValue {value.toString()});
            values.append({attr, value});
        }
    }
    for (auto &[attr, value] : values)
        attr->setValue(value);
}

QCoro::Task<> SyncTypeHandler::deleteDocumentEntity(std::int64_t uid, QList<std::int64_t> ids)
{
    auto pending = _kind.calls.delByIds(uid, std::move(ids));
    co_await std::move(pending);
}

QCoro::Task<QList<std::int64_t>> SyncTypeHandler::onDeleteDocumentEntity(
    std::int64_t uid, QList<std::int64_t> ids)
{
    return _kind.calls.dependents(uid, std::move(ids));
}
