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
#include "module/processor/calls/writer_document_type_dao_calls.h"
#include "module/sync/document/document_message.h"
#include "tool/log/common_log.h"
#include "util/message_text.h"

#include <QSet>

namespace message = document_message;

namespace {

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

using TypeDaoCalls = WriterDocumentTypeDaoCalls;

WriterDocumentTypeDao &typeDao(std::int64_t uid)
{
    return WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao();
}

struct Kind
{
    // The kind's name and its steps' functions in a document write, as declared.
    QString name;
    QString add;
    QString set;
    QString del;
    QString table;
    bool writeRecord = false;
    std::function<TaskValue(WriterDocumentTypeDao &dao, const QList<std::int64_t> &ids)> list;
    // Reads only: the ids of the rows that go with the given ones.
    std::function<QList<std::int64_t>(WriterDatabaseUi &db, const QList<std::int64_t> &ids)> dependents;
    // What follows the deletion of rows of the kind, once it is committed.
    std::function<void(WriterDatabaseUi &db, qint64 uid)> afterDelete;
    // Registers the kind's five calls.
    void (*offer)(Handler &handler, const Kind &kind) = nullptr;
};

QList<std::int64_t> noDependents(WriterDatabaseUi &, const QList<std::int64_t> &)
{
    return {};
}

template<typename K> void offerKind(Handler &handler, const Kind &kind)
{
    using Ids = TypeDaoCalls::Ids;
    handler.on<typename K::ListByIdList>(
        [list = kind.list](std::int64_t uid, const Ids &ids) { return list(typeDao(uid), ids); });
    if constexpr (K::withFirstDownload) {
        handler.on<typename K::AddList>(
            [](std::int64_t uid, const ColumnMapRows &rows, std::optional<bool> firstDownload) {
                typeDao(uid).addWriteRecordList(rows.maps, firstDownload.value_or(false));
            });
        handler.on<typename K::SetList>(
            [](std::int64_t uid, const ColumnMapRows &rows, std::optional<bool> firstDownload) {
                typeDao(uid).setWriteRecordList(rows.maps, firstDownload.value_or(false));
            });
    } else {
        handler.on<typename K::AddList>([table = kind.table](std::int64_t uid, const ColumnMapRows &rows) {
            typeDao(uid).addList(table, rows.maps);
        });
        handler.on<typename K::SetList>([table = kind.table](std::int64_t uid, const ColumnMapRows &rows) {
            typeDao(uid).setList(table, rows.maps);
        });
    }
    handler.on<typename K::DelByIdList>(
        [table = kind.table](std::int64_t uid, const Ids &ids) { typeDao(uid).deleteByIds(table, ids); });
    handler.on<typename K::OnDelByIdList>(
        [dependents = kind.dependents, after = kind.afterDelete](std::int64_t uid, const Ids &ids) {
            WriterDatabaseUi &db = WriterDatabaseUi::getWriteDatabase(uid);
            QList<std::int64_t> found = dependents(db, ids);
            if (after)
                after(db, uid);
            return found;
        });
}

template<typename K>
Kind kind(const char *table, decltype(Kind::list) list, decltype(Kind::dependents) dependents = noDependents,
    decltype(Kind::afterDelete) afterDelete = {})
{
    return {QString::fromLatin1(K::kind), task_call::functionOf<typename K::AddList>(),
        task_call::functionOf<typename K::SetList>(), task_call::functionOf<typename K::DelByIdList>(),
        QString::fromLatin1(table), K::withFirstDownload, std::move(list), std::move(dependents),
        std::move(afterDelete), &offerKind<K>};
}

QList<Kind> kinds(WriterDocumentTypeDaoHandler &handler)
{
    return {
        kind<TypeDaoCalls::BookGroup>(
            "book_group", [](auto &dao, auto &ids) { return rows(dao.listByBookGroupIdList(ids)); }),
        kind<TypeDaoCalls::Book>(
            "book", [](auto &dao, auto &ids) { return rows(dao.listByBookIdList(ids)); },
            [](WriterDatabaseUi &db, const QList<std::int64_t> &ids) {
                SqliteDatabase &sql = db.database();
                QList<std::int64_t> found = VolumeDao(sql).listIdDependBook(ids);
                found.append(ChapterDao(sql).listIdDependBook(ids));
                found.append(OutlineDao(sql).listIdDependBook(ids));
                found.append(ElementDao(sql).listIdDependBook(ids));
                return found;
            }),
        kind<TypeDaoCalls::Volume>(
            "book_volume", [](auto &dao, auto &ids) { return rows(dao.listByVolumeIdList(ids)); },
            [](WriterDatabaseUi &db, const QList<std::int64_t> &ids) {
                return ChapterDao(db.database()).listIdDependVolume(ids);
            }),
        kind<TypeDaoCalls::Chapter>(
            "book_chapter", [](auto &dao, auto &ids) { return rows(dao.listByChapterIdList(ids)); }),
        kind<TypeDaoCalls::Outline>(
            "book_outline", [](auto &dao, auto &ids) { return rows(dao.listByOutlineIdList(ids)); }),
        kind<TypeDaoCalls::Element>(
            "book_element", [](auto &dao, auto &ids) { return rows(dao.listByElementIdList(ids)); }),
        kind<TypeDaoCalls::WriteRecord>(
            "write_record", [](auto &dao, auto &ids) { return rows(dao.listByWriteRecordIdList(ids)); },
            noDependents,
            [&handler](WriterDatabaseUi &db, qint64 uid) {
                // The last record gone: the day statistics built from the records go too.
                if (WriteRecordDao(db.database()).isEmpty())
                    handler.clearStatistics(uid);
            }),
    };
}

// The rows of a step's maps, made one at a time as the writer asks for them: the texts of a long
// batch are not held a second time as rows. Rows of the same columns share one key list, which
// also makes comparing their keys cheap.
WriterDocumentTypeDao::NextRow messageRows(const TaskValue &value)
{
    if (value.is_null())
        return [] { return std::optional<ColumnMap>(); };
    if (!value.is_array())
        message::refuse("列映射列表");
    return [at = value.begin(), end = value.end(), last = ColumnMap()]() mutable -> std::optional<ColumnMap> {
        if (at == end)
            return std::nullopt;
        last = last.isEmpty() ? message::toColumnMap(*at) : message::toColumnMap(*at, last);
        ++at;
        return last;
    };
}

QList<ColumnMap> columnMaps(const TaskValue &value)
{
    QList<ColumnMap> maps;
    const WriterDocumentTypeDao::NextRow next = messageRows(value);
    maps.reserve(qsizetype(value.size()));
    while (std::optional<ColumnMap> map = next())
        maps.append(std::move(*map));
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
        if (function == kind.add) {
            if (kind.writeRecord)
                dao.addWriteRecordList(columnMaps(member(step, "maps")), firstDownload);
            else
                dao.addRows(kind.table, messageRows(member(step, "maps")));
            return nullptr;
        }
        if (function == kind.set) {
            if (kind.writeRecord)
                dao.setWriteRecordList(columnMaps(member(step, "maps")), firstDownload);
            else
                dao.setRows(kind.table, messageRows(member(step, "maps")));
            return nullptr;
        }
        if (function == kind.del) {
            dao.deleteByIds(kind.table, message::toIds(member(step, "ids")));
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

// "addDocumentsWithEntities" {createDocuments, entities}: new documents and their entity rows (only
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
        const auto kind
            = std::find_if(all.begin(), all.end(), [&function](const Kind &k) { return function == k.add; });
        if (kind == all.end())
            message::refuse("写入步骤");
        const bool firstDownload
            = member(step, "firstDownload").is_boolean() && member(step, "firstDownload").get<bool>();
        if (!kind->writeRecord) {
            dao.addRows(kind->table, messageRows(member(step, "maps")));
            continue;
        }
        for (const TaskValue &map : member(step, "maps"))
            dao.addWriteRecordList({message::toColumnMap(map)}, firstDownload);
    }
    transaction.commit();
}

// "writeDocuments" {createDocuments, modifyDocuments, deleteDocuments, entities}: the document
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

// The ids that go with rows of several kinds, without repeats; reads only.
QList<std::int64_t> dependentIds(WriterDatabaseUi &db, const QList<Kind> &all, const EntityIdGroups &ids)
{
    QList<std::int64_t> found;
    QSet<std::int64_t> seen;
    for (const auto &[name, group] : ids.groups) {
        const auto kind
            = std::find_if(all.begin(), all.end(), [&name](const Kind &k) { return name == k.name; });
        if (kind == all.end())
            message::refuse("依赖查询列表");
        for (std::int64_t id : kind->dependents(db, group)) {
            if (!seen.contains(id)) {
                seen.insert(id);
                found.append(id);
            }
        }
    }
    return found;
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
    : Handler(QString::fromLatin1(TypeDaoCalls::service.value))
{
    const QList<Kind> all = kinds(*this);
    for (const Kind &kind : all)
        kind.offer(*this, kind);
    on<TypeDaoCalls::DependentIdList>([all](std::int64_t uid, const EntityIdGroups &ids) {
        return dependentIds(WriterDatabaseUi::getWriteDatabase(uid), all, ids);
    });
    on<TypeDaoCalls::WriteDocuments>([all](std::int64_t uid, const BorrowedValue &batch) {
        writeDocuments(WriterDatabaseUi::getWriteDatabase(uid), uid, all, batch.value());
    });
    on<TypeDaoCalls::AddDocumentsWithEntities>([all](std::int64_t uid, const BorrowedValue &batch) {
        addDocumentsWithEntities(WriterDatabaseUi::getWriteDatabase(uid), all, batch.value());
    });
}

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
