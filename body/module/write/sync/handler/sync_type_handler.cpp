#include "module/write/sync/handler/sync_type_handler.h"

#include "entity/po/file_value.h"
#include "module/sync/document/document_message.h"
#include "module/sync/error/doc_sync_exception.h"
#include "module/sync/error/sync_error_code.h"
#include "module/write/sync/handler/ui_tasks.h"
#include "module/write/sync/writer_element_hooks.h"
#include "util/argument_error.h"

#include <QHash>

using Json = nlohmann::ordered_json;
namespace message = document_message;

namespace {

QCoro::Task<Json> typeDao(QString function, Json params)
{
    return uiTask(QStringLiteral("WriterDocumentTypeDao"), std::move(function), std::move(params));
}

} // namespace

SyncTypeHandler::SyncTypeHandler(Kind kind)
    : _kind(std::move(kind))
{ }

Json SyncTypeHandler::step(const QString &function, const QList<DocumentSpecialClient> &documents,
    bool archive, bool firstDownload) const
{
    Json maps = Json::array();
    for (const DocumentSpecialClient &document : documents) {
        ColumnMap map = document.save();
        if (archive)
            map.insert(QStringLiteral("archive"), 0);
        maps.push_back(message::fromColumnMap(map));
    }
    // Built member by member into an object with room for all: a braced list, or an object that
    // grows, would copy the maps with every text in them.
    Json made = Json::object();
    made.get_ref<Json::object_t &>().reserve(3);
    made["function"] = function.toStdString();
    made["maps"] = std::move(maps);
    made["firstDownload"] = firstDownload;
    return made;
}

Json SyncTypeHandler::createStep(const QList<DocumentSpecialClient> &documents, bool firstDownload) const
{
    return step(QStringLiteral("add%1List").arg(_kind.name), documents, _kind.writeRecord, firstDownload);
}

Json SyncTypeHandler::modifyStep(const QList<DocumentSpecialClient> &documents, bool firstDownload) const
{
    return step(QStringLiteral("set%1List").arg(_kind.name), documents, false, firstDownload);
}

Json SyncTypeHandler::deleteStep(const QList<std::int64_t> &ids) const
{
    return Json {{"function", QStringLiteral("delBy%1IdList").arg(_kind.name).toStdString()},
        {"ids", message::fromIds(ids)}};
}

QCoro::Task<> SyncTypeHandler::write(QString function, std::int64_t uid,
    QList<DocumentSpecialClient> documents, bool archive, bool firstDownload)
{
    // Element names reach the index once the rows are written.
    WriterElementHooks::Held holding;
    Json made = step(function, documents, archive, firstDownload);
    Json maps = std::move(made["maps"]);
    const QList<WriterElementHooks::NameNotice> names = holding.release();
    Json params = Json::array({uid});
    params.push_back(std::move(maps));
    if (_kind.writeRecord)
        params.push_back(firstDownload);
    auto pending = typeDao(std::move(function), std::move(params));
    co_await std::move(pending);
    WriterElementHooks::tell(names);
}

QCoro::Task<> SyncTypeHandler::createDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    return write(QStringLiteral("add%1List").arg(_kind.name), uid, std::move(documents), _kind.writeRecord,
        firstDownload);
}

QCoro::Task<> SyncTypeHandler::modifyDocumentEntity(
    std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload)
{
    return write(
        QStringLiteral("set%1List").arg(_kind.name), uid, std::move(documents), false, firstDownload);
}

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
            if (!_kind.fillKeys.contains(key))
                throw ArgumentError(QStringLiteral("docAttrKey"),
                    _kind.fillName + QStringLiteral(" fillDocumentEntity配置错误"), key);
        }
    }
    Json params = Json::array({uid});
    params.push_back(message::fromIds(ids));
    auto pending = typeDao(QStringLiteral("listBy%1IdList").arg(_kind.name), std::move(params));
    const Json rows = co_await std::move(pending);
    // A missing row, or an id asked for twice, leaves the counts apart.
    if (!rows.is_array() || qsizetype(rows.size()) != requests.size())
        throw ClientDocSyncException(
            SyncErrorCode::queryCountMismatch, SyncErrorCode::translate(SyncErrorCode::queryCountMismatch));
    QList<std::pair<DocumentAttrPtr, QVariant>> values;
    for (const Json &row : rows) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer())
            message::refuse("行");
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
    Json params = Json::array({uid});
    params.push_back(message::fromIds(ids));
    auto pending = typeDao(QStringLiteral("delBy%1IdList").arg(_kind.name), std::move(params));
    co_await std::move(pending);
}

QCoro::Task<QList<std::int64_t>> SyncTypeHandler::onDeleteDocumentEntity(
    std::int64_t uid, QList<std::int64_t> ids)
{
    Json params = Json::array({uid});
    params.push_back(message::fromIds(ids));
    auto pending = typeDao(QStringLiteral("onDelBy%1IdList").arg(_kind.name), std::move(params));
    const Json answer = co_await std::move(pending);
    co_return message::toIds(answer);
}
