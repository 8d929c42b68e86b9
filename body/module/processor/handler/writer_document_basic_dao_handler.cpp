#include "module/processor/handler/writer_document_basic_dao_handler.h"

#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "module/processor/handler/column_map_params.h"
#include "module/sync/document/document_message.h"
#include "tool/tasks/task_params.h"

#include <QHash>

#include <functional>

namespace message = document_message;

namespace {

using BasicFunction = std::function<TaskValue(WriterDocumentBasicDao &dao, const TaskParams &p)>;

TaskValue clients(const QList<DocumentClient> &list)
{
    return message::fromList(list, message::fromClient);
}

TaskValue documentIds(const QList<DocumentId> &list)
{
    return message::fromList(list, message::fromDocumentId);
}

int pageArgument(const TaskParams &p, qsizetype index)
{
    const qint64 value = p.integer(index);
    if (value < 1 || value > std::numeric_limits<int>::max())
        p.wrongType(index, "正整数");
    return int(value);
}

const QHash<QString, BasicFunction> &functions()
{
    static const QHash<QString, BasicFunction> table {
        {QStringLiteral("queryById"),
            [](auto &dao, auto &p) { return clients(dao.queryById(p.integers(1))); }},
        {QStringLiteral("queryIdById"),
            [](auto &dao, auto &p) { return documentIds(dao.queryIdById(p.integers(1))); }},
        {QStringLiteral("queryByCid"),
            [](auto &dao, auto &p) { return clients(dao.queryByCid(p.texts(1))); }},
        {QStringLiteral("queryIdByCid"),
            [](auto &dao, auto &p) { return documentIds(dao.queryIdByCid(p.texts(1))); }},
        {QStringLiteral("queryByUnDeleted"),
            [](auto &dao, auto &p) {
                return clients(dao.queryByUnDeleted(pageArgument(p, 1), pageArgument(p, 2)));
            }},
        {QStringLiteral("queryHasConflicted"),
            [](auto &dao, auto &) { return TaskValue(dao.queryHasConflicted()); }},
        {QStringLiteral("queryDocumentConflicted"),
            [](auto &dao, auto &) { return clients(dao.queryDocumentConflicted()); }},
        {QStringLiteral("queryIsSynced"), [](auto &dao, auto &) { return TaskValue(dao.queryIsSynced()); }},
        {QStringLiteral("queryIsNeedUpload"),
            [](auto &dao, auto &) { return TaskValue(dao.queryIsNeedUpload()); }},
        {QStringLiteral("queryWaitUpload"),
            [](auto &dao, auto &p) {
                return clients(dao.queryWaitUpload(pageArgument(p, 1), pageArgument(p, 2)));
            }},
        {QStringLiteral("queryInCompress"),
            [](auto &dao, auto &p) {
                return clients(dao.queryInCompress(pageArgument(p, 1), pageArgument(p, 2)));
            }},
        {QStringLiteral("createDocuments"),
            [](auto &dao, auto &p) {
                TaskValue ids = TaskValue::array();
                for (const std::optional<std::int64_t> &id : dao.createDocuments(columnMapsParam(p, 1)))
                    ids.push_back(id ? TaskValue(*id) : TaskValue(nullptr));
                return ids;
            }},
        {QStringLiteral("modifyDocuments"),
            [](auto &dao, auto &p) {
                dao.modifyDocuments(columnMapsParam(p, 1));
                return TaskValue(nullptr);
            }},
        {QStringLiteral("deleteDocuments"),
            [](auto &dao, auto &p) {
                dao.deleteDocuments(p.integers(1));
                return TaskValue(nullptr);
            }},
        {QStringLiteral("countDocument"),
            [](auto &dao, auto &p) { return TaskValue(dao.countDocument(int(p.integer(1)))); }},
        {QStringLiteral("nextDocumentId"), [](auto &dao, auto &) { return TaskValue(dao.nextDocumentId()); }},
        {QStringLiteral("queryInCleanUnEntity"),
            [](auto &dao, auto &) { return message::fromIds(dao.queryInCleanUnEntity()); }},
    };
    return table;
}

} // namespace

QCoro::Task<TaskValue> WriterDocumentBasicDaoHandler::execute(QString function, TaskValue params)
{
    const auto found = functions().constFind(function);
    if (found == functions().constEnd())
        noSuchFunction(function);
    const TaskParams p(name(), function, params);
    WriterDocumentBasicDao &dao = WriterDatabaseUi::getWriteDatabase(p.integer(0)).writerBasicDao();
    co_return (*found)(dao, p);
}
