#include "module/processor/handler/writer_document_type_dao_handler.h"

#include "data/database/box/dataset.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/write_record/write_record_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/element_dao.h"
#include "data/database/writer/file_attr/file_converter.h"
#include "data/database/writer/outline_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_document_type_dao.h"
#include "module/processor/handler/column_map_params.h"
#include "module/sync/document/document_message.h"
#include "tool/log/common_log.h"
#include "tool/tasks/task_params.h"
#include "util/message_text.h"

#include <QHash>
#include <QSet>

namespace message = document_message;

namespace {

using TypeFunction = std::function<TaskValue(WriterDatabaseUi &db, qint64 uid, const TaskParams &p)>;

TaskValue text(const QString &value)
{
    return message_text::from(value);
}

TaskValue file(const FileValue &value)
{
    return message_text::from(FileConverter::encode(value));
}

TaskValue row(const BookGroupPo &po)
{
    return {{"id", po.id}, {"name", text(po.name)}, {"sort", po.sort}};
}

TaskValue row(const BookPo &po)
{
    return {{"id", po.id}, {"groupId", po.groupId}, {"writeChapterId", po.writeChapterId},
        {"name", text(po.name)}, {"cover", file(po.cover)}, {"intro", text(po.intro)},
        {"quickInput", text(po.quickInput)}, {"fee", po.fee}, {"sort", po.sort}, {"trashedAt", po.trashedAt},
        {"createdAt", po.createdAt}};
}

TaskValue row(const BookVolumePo &po)
{
    return {{"id", po.id}, {"bookId", po.bookId}, {"name", text(po.name)}, {"intro", text(po.intro)},
        {"sort", po.sort}, {"trashedAt", po.trashedAt}};
}

TaskValue row(const BookChapterPo &po)
{
    return {{"id", po.id}, {"bookId", po.bookId}, {"volumeId", po.volumeId}, {"title", text(po.title)},
        {"content", text(po.content)}, {"wordCount", po.wordCount}, {"inputCursor", po.inputCursor},
        {"history", file(po.history)}, {"sort", po.sort}, {"trashedAt", po.trashedAt},
        {"createdAt", po.createdAt}, {"updatedAt", po.updatedAt}};
}

TaskValue row(const BookOutlinePo &po)
{
    return {{"id", po.id}, {"bookId", po.bookId}, {"bindId", po.bindId}, {"type", po.type}, {"sort", po.sort},
        {"title", text(po.title)}, {"content", text(po.content)}, {"wordCount", po.wordCount},
        {"createdAt", po.createdAt}, {"updatedAt", po.updatedAt}};
}

TaskValue row(const BookElementPo &po)
{
    return {{"id", po.id}, {"bookId", po.bookId}, {"type", po.type}, {"sort", po.sort},
        {"icon", text(po.icon)}, {"name", text(po.name)}, {"intro", text(po.intro)},
        {"group", text(po.group)}, {"label", text(po.label)}, {"relate", text(po.relate)},
        {"page", text(po.page)}, {"data", text(po.data)}, {"createdAt", po.createdAt},
        {"updatedAt", po.updatedAt}};
}

TaskValue row(const WriteRecordPo &po)
{
    return {{"id", po.id}, {"day", po.day}, {"deviceId", text(po.deviceId)}, {"words", file(po.words)}};
}

template<typename Po> TaskValue rows(const QList<Po> &list)
{
    TaskValue values = TaskValue::array();
    for (const Po &po : list)
        values.push_back(row(po));
    return values;
}

// The first-download flag of the write-record writes; absent counts as false.
bool firstDownload(const TaskParams &p)
{
    return p.optionalBoolean(2).value_or(false);
}

TaskValue none()
{
    return nullptr;
}

struct Kind
{
    const char *name;
    const char *table;
    std::function<TaskValue(WriterDocumentTypeDao &dao, const QList<std::int64_t> &ids)> list;
    // Reads only: the ids of the rows that go with the given ones.
    std::function<QList<std::int64_t>(WriterDatabaseUi &db, const QList<std::int64_t> &ids)> dependents;
    // What follows the deletion of rows of the kind, once it is committed.
    std::function<void(WriterDatabaseUi &db, qint64 uid)> afterDelete;
};

QList<std::int64_t> noDependents(WriterDatabaseUi &, const QList<std::int64_t> &)
{
    return {};
}

QList<Kind> kinds(WriterDocumentTypeDaoHandler &handler)
{
    return {
        {"BookGroup", "book_group", [](auto &dao, auto &ids) { return rows(dao.listByBookGroupIdList(ids)); },
            noDependents, {}},
        {"Book", "book", [](auto &dao, auto &ids) { return rows(dao.listByBookIdList(ids)); },
            [](WriterDatabaseUi &db, const QList<std::int64_t> &ids) {
                SqliteDatabase &sql = db.database();
                QList<std::int64_t> found = VolumeDao(sql).listIdDependBook(ids);
                found.append(ChapterDao(sql).listIdDependBook(ids));
                found.append(OutlineDao(sql).listIdDependBook(ids));
                found.append(ElementDao(sql).listIdDependBook(ids));
                return found;
            },
            {}},
        {"Volume", "book_volume", [](auto &dao, auto &ids) { return rows(dao.listByVolumeIdList(ids)); },
            [](WriterDatabaseUi &db, const QList<std::int64_t> &ids) {
                return ChapterDao(db.database()).listIdDependVolume(ids);
            },
            {}},
        {"Chapter", "book_chapter", [](auto &dao, auto &ids) { return rows(dao.listByChapterIdList(ids)); },
            noDependents, {}},
        {"Outline", "book_outline", [](auto &dao, auto &ids) { return rows(dao.listByOutlineIdList(ids)); },
            noDependents, {}},
        {"Element", "book_element", [](auto &dao, auto &ids) { return rows(dao.listByElementIdList(ids)); },
            noDependents, {}},
        {"WriteRecord", "write_record",
            [](auto &dao, auto &ids) { return rows(dao.listByWriteRecordIdList(ids)); }, noDependents,
            [&handler](WriterDatabaseUi &db, qint64 uid) {
                // The last record gone: the day statistics built from the records go too.
                if (WriteRecordDao(db.database()).isEmpty())
                    handler.clearStatistics(uid);
            }},
    };
}

QList<ColumnMap> columnMaps(const TaskValue &value)
{
    QList<ColumnMap> maps;
    if (value.is_null())
        return maps;
    if (!value.is_array())
        message::refuse("列映射列表");
    maps.reserve(qsizetype(value.size()));
    // Rows of the same columns share one key list, which also makes comparing their keys cheap.
    for (const TaskValue &map : value)
        maps.append(maps.isEmpty() ? message::toColumnMap(map) : message::toColumnMap(map, maps.constLast()));
    return maps;
}

const TaskValue &member(const TaskValue &object, const char *key)
{
    static const TaskValue none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

// One entity step of a document write: "add<X>List" or "set<X>List" with maps, "delBy<X>IdList"
// with ids. Answers the kind whose rows were deleted, or null.
const Kind *applyEntityStep(WriterDatabaseUi &db, const QList<Kind> &all, const TaskValue &step)
{
    if (!step.is_object() || !member(step, "function").is_string())
        message::refuse("写入步骤");
    const QString function = QString::fromStdString(member(step, "function").get<std::string>());
    const bool firstDownload
        = member(step, "firstDownload").is_boolean() && member(step, "firstDownload").get<bool>();
    WriterDocumentTypeDao &dao = db.writerTypeDao();
    for (const Kind &kind : all) {
        const QString name = QString::fromLatin1(kind.name);
        const QString table = QString::fromLatin1(kind.table);
        const bool writeRecord = name == QLatin1String("WriteRecord");
        if (function == QStringLiteral("add%1List").arg(name)) {
            if (writeRecord)
                dao.addWriteRecordList(columnMaps(member(step, "maps")), firstDownload);
            else
                dao.addList(table, columnMaps(member(step, "maps")));
            return nullptr;
        }
        if (function == QStringLiteral("set%1List").arg(name)) {
            if (writeRecord)
                dao.setWriteRecordList(columnMaps(member(step, "maps")), firstDownload);
            else
                dao.setList(table, columnMaps(member(step, "maps")));
            return nullptr;
        }
        if (function == QStringLiteral("delBy%1IdList").arg(name)) {
            dao.deleteByIds(table, message::toIds(member(step, "ids")));
            return &kind;
        }
    }
    message::refuse("写入步骤");
}

// New document rows, each with the id the engine reserved for it.
void createDocumentRows(WriterDocumentBasicDao &documents, const TaskValue &rows)
{
    const QList<ColumnMap> created = columnMaps(rows);
    const QList<std::optional<std::int64_t>> ids = documents.createDocuments(created);
    for (qsizetype i = 0; i < created.size(); ++i) {
        const QVariant wanted = created[i].value(QStringLiteral("id"));
        if (!ids.value(i) || *ids.value(i) != wanted.toLongLong())
            throw AppException(QStringLiteral("新建文档失败 id:%1").arg(wanted.toLongLong()));
    }
}

// "addDocumentsWithEntities" [uid, {createDocuments, entities}]: new documents and their entity rows (only
// "add<X>List" steps) in one transaction. The rows are made from the message one at a time, so a
// batch of long texts is not held a second time as rows.
void addDocumentsWithEntities(WriterDatabaseUi &db, const QList<Kind> &all, const TaskValue &batch)
{
    if (!batch.is_object())
        message::refuse("文档写入");
    const TaskValue &steps = member(batch, "entities");
    if (!steps.is_array())
        message::refuse("写入步骤");
    // The batch fails whole: its steps join the transaction instead of opening savepoints.
    SqliteTransaction transaction(
        db.database(), SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
    createDocumentRows(db.writerBasicDao(), member(batch, "createDocuments"));
    WriterDocumentTypeDao &dao = db.writerTypeDao();
    for (const TaskValue &step : steps) {
        if (!step.is_object() || !member(step, "function").is_string() || !member(step, "maps").is_array())
            message::refuse("写入步骤");
        const QString function = QString::fromStdString(member(step, "function").get<std::string>());
        const auto kind = std::find_if(all.begin(), all.end(), [&function](const Kind &k) {
            return function == QStringLiteral("add%1List").arg(QLatin1String(k.name));
        });
        if (kind == all.end())
            message::refuse("写入步骤");
        const bool writeRecord = qstrcmp(kind->name, "WriteRecord") == 0;
        const bool firstDownload
            = member(step, "firstDownload").is_boolean() && member(step, "firstDownload").get<bool>();
        for (const TaskValue &map : member(step, "maps")) {
            const QList<ColumnMap> row {message::toColumnMap(map)};
            if (writeRecord)
                dao.addWriteRecordList(row, firstDownload);
            else
                dao.addList(QString::fromLatin1(kind->table), row);
        }
    }
    transaction.commit();
}

// "writeDocuments" [uid, {createDocuments, modifyDocuments, deleteDocuments, entities}]: the document
// rows (new ones with the ids the engine reserved) and the entity steps in one transaction.
void writeDocuments(WriterDatabaseUi &db, qint64 uid, const QList<Kind> &all, const TaskValue &batch)
{
    if (!batch.is_object())
        message::refuse("文档写入");
    QList<const Kind *> deletedKinds;
    {
        // The write fails whole: its steps join the transaction instead of opening savepoints.
        SqliteTransaction transaction(
            db.database(), SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
        WriterDocumentBasicDao &documents = db.writerBasicDao();
        createDocumentRows(documents, member(batch, "createDocuments"));
        documents.modifyDocuments(columnMaps(member(batch, "modifyDocuments")));
        const TaskValue &deleted = member(batch, "deleteDocuments");
        if (!deleted.is_null())
            documents.deleteDocuments(message::toIds(deleted));
        const TaskValue &steps = member(batch, "entities");
        if (!steps.is_null() && !steps.is_array())
            message::refuse("写入步骤");
        if (steps.is_array()) {
            for (const TaskValue &step : steps) {
                if (const Kind *kind = applyEntityStep(db, all, step))
                    deletedKinds.append(kind);
            }
        }
        transaction.commit();
    }
    for (const Kind *kind : std::as_const(deletedKinds)) {
        if (kind->afterDelete)
            kind->afterDelete(db, uid);
    }
}

QHash<QString, TypeFunction> buildFunctions(WriterDocumentTypeDaoHandler &handler)
{
    QHash<QString, TypeFunction> table;
    for (const Kind &kind : kinds(handler)) {
        const QString name = QString::fromLatin1(kind.name);
        const QString tableName = QString::fromLatin1(kind.table);
        const bool writeRecord = name == QLatin1String("WriteRecord");
        table.insert(QStringLiteral("listBy%1IdList").arg(name),
            [list = kind.list](WriterDatabaseUi &db, qint64, const TaskParams &p) {
                return list(db.writerTypeDao(), p.integers(1));
            });
        table.insert(QStringLiteral("add%1List").arg(name),
            [tableName, writeRecord](WriterDatabaseUi &db, qint64, const TaskParams &p) {
                if (writeRecord)
                    db.writerTypeDao().addWriteRecordList(columnMapsParam(p, 1), firstDownload(p));
                else
                    db.writerTypeDao().addList(tableName, columnMapsParam(p, 1));
                return none();
            });
        table.insert(QStringLiteral("set%1List").arg(name),
            [tableName, writeRecord](WriterDatabaseUi &db, qint64, const TaskParams &p) {
                if (writeRecord)
                    db.writerTypeDao().setWriteRecordList(columnMapsParam(p, 1), firstDownload(p));
                else
                    db.writerTypeDao().setList(tableName, columnMapsParam(p, 1));
                return none();
            });
        table.insert(QStringLiteral("delBy%1IdList").arg(name),
            [tableName](WriterDatabaseUi &db, qint64, const TaskParams &p) {
                db.writerTypeDao().deleteByIds(tableName, p.integers(1));
                return none();
            });
        table.insert(QStringLiteral("onDelBy%1IdList").arg(name),
            [dependents = kind.dependents, after = kind.afterDelete](
                WriterDatabaseUi &db, qint64 uid, const TaskParams &p) {
                const QList<std::int64_t> found = dependents(db, p.integers(1));
                if (after)
                    after(db, uid);
                return message::fromIds(found);
            });
    }
    // The ids that go with rows of several kinds ([[kind, ids], ...]), without repeats; reads only.
    table.insert(QStringLiteral("dependentIdList"),
        [all = kinds(handler)](WriterDatabaseUi &db, qint64, const TaskParams &p) {
            QList<std::int64_t> found;
            QSet<std::int64_t> seen;
            for (const TaskValue &group : p.list(1)) {
                if (!group.is_array() || group.size() != 2 || !message_text::isText(group[0]))
                    p.wrongType(1, "依赖查询列表");
                const QString name = message_text::toQString(group[0]);
                const auto kind = std::find_if(
                    all.begin(), all.end(), [&name](const Kind &k) { return name == QLatin1String(k.name); });
                if (kind == all.end())
                    p.wrongType(1, "依赖查询列表");
                for (std::int64_t id : kind->dependents(db, message::toIds(group[1]))) {
                    if (!seen.contains(id)) {
                        seen.insert(id);
                        found.append(id);
                    }
                }
            }
            return message::fromIds(found);
        });
    table.insert(QStringLiteral("addDocumentsWithEntities"),
        [all = kinds(handler)](WriterDatabaseUi &db, qint64, const TaskParams &p) {
            addDocumentsWithEntities(db, all, p.at(1));
            return none();
        });
    table.insert(QStringLiteral("writeDocuments"),
        [all = kinds(handler)](WriterDatabaseUi &db, qint64 uid, const TaskParams &p) {
            writeDocuments(db, uid, all, p.at(1));
            return none();
        });
    return table;
}

} // namespace

const std::shared_ptr<WriterDocumentTypeDaoHandler> &writerDocumentTypeDaoHandler()
{
    static const std::shared_ptr<WriterDocumentTypeDaoHandler> handler
        = std::make_shared<WriterDocumentTypeDaoHandler>();
    return handler;
}

void receiveDocStatusEvent(const TaskValue &params)
{
    const document_message::StatusNotice notice = document_message::toStatusNotice(params);
    [](DocumentStatus status, QList<DocumentClient> records) -> QCoro::Task<> {
        try {
            auto handling = writerDocumentTypeDaoHandler()->handleDocStatus(status, std::move(records));
            co_await std::move(handling);
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("handleDocStatus:") + QString::fromUtf8(error.what()));
        }
    }(notice.status, notice.records);
}

WriterDocumentTypeDaoHandler::WriterDocumentTypeDaoHandler()
    : Handler(QStringLiteral("WriterDocumentTypeDao"))
    , _functions(buildFunctions(*this))
{ }

void WriterDocumentTypeDaoHandler::clearStatistics(qint64 uid) const
{
    if (_clearStatistics)
        _clearStatistics(uid);
    else
        clearDayStatistics(uid);
}

void WriterDocumentTypeDaoHandler::clearDayStatistics(qint64 uid)
{
    const std::shared_ptr<Box> box = Dataset::openBox(QStringLiteral("calendar_%1").arg(uid));
    box->clear();
    Dataset::closeBox(box);
}

QCoro::Task<TaskValue> WriterDocumentTypeDaoHandler::execute(QString function, TaskValue params)
{
    const auto found = _functions.constFind(function);
    if (found == _functions.constEnd())
        noSuchFunction(function);
    const TaskParams p(name(), function, params);
    const qint64 uid = p.integer(0);
    WriterDatabaseUi &db = WriterDatabaseUi::getWriteDatabase(uid);
    co_return (*found)(db, uid, p);
}

QCoro::Task<> WriterDocumentTypeDaoHandler::handleDocStatus(
    DocumentStatus status, QList<DocumentClient> documents)
{
    if (status != DocumentStatus::delete_)
        co_return;
    for (const DocumentClient &document : documents) {
        if (document.type != 11 || !_dissolve)
            continue;
        auto dissolving = _dissolve(document.id);
        co_await std::move(dissolving);
    }
}
