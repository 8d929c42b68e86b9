/*
 * Serves the sync engine's reads and writes of the entity tables and reacts to status notices. A
 * list of Kind entries, one per entity type, drives the calls: each entry registers its own five,
 * and the calls that span several kinds look entries up in the list. Reads turn records into JSON
 * rows, and writes turn message maps into column maps. The batch calls put document rows and
 * entity rows in one transaction, and clean-up after deletions waits for the commit.
 */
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

// The string columns of the row() overloads pass through here, so their encoding is decided in one
// place.
TaskValue text(const QString &value)
{
    return message_text::from(value);
}

// File values are encoded by FileConverter first and then sent as text like the string columns.
TaskValue file(const FileValue &value)
{
    return message_text::from(FileConverter::encode(value));
}

// rows() picks the overload by record type. Each inner pair starts with a string, which makes the
// JSON library build an object and not an array. The keys are what the receiver reads, so they
// must stay even if a struct member is renamed.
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
    // Starting from array() matters for an empty list: a default-built value would answer null
    // instead of [].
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

// One entity type's table and behaviour, built by kind(). The call lambdas copy the fields they
// need, while StepWriter keeps pointers to whole entries.
struct Kind
{
    // The kind's name in the calls, and its table.
    QString name;
    QString table;
    std::function<TaskValue(WriterDocumentTypeDao &dao, const QList<std::int64_t> &ids)> list;
    // Reads only: the ids of the rows that go with the given ones.
    std::function<QList<std::int64_t>(WriterDatabaseUi &db, const QList<std::int64_t> &ids)> dependents;
    // What follows the deletion of rows of the kind, once it is committed.
    std::function<void(WriterDatabaseUi &db, qint64 uid)> afterDelete;
    // Registers the kind's five calls.
    void (*offer)(Handler &handler, const Kind &kind) = nullptr;
};

// The default for kinds without dependents. Because it is a real function, callers can invoke
// dependents without a check; afterDelete may be empty and is tested before use.
QList<std::int64_t> noDependents(WriterDatabaseUi &, const QList<std::int64_t> &)
{
    return {};
}

// Each kind's instance is stored in Kind::offer, which lets the constructor register calls of
// different compile-time types in a plain loop.
template<typename K> void offerKind(Handler &handler, const Kind &kind)
{
    using Ids = TypeDaoCalls::Ids;
    handler.on<typename K::ListByIdList>(
        [list = kind.list](std::int64_t uid, const Ids &ids) { return list(typeDao(uid), ids); });
    // Kinds with this flag use the write-record methods, which take no table name but an extra
    // firstDownload value. If the caller leaves that out, it counts as false.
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
    // Deletes no rows of the kind itself. It collects the dependents and then runs the follow-up,
    // which for write records tests whether the table is empty, so the deletion has to come first.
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
    // Ties the compile-time K to a run-time entry: the name comes from K::kind, which kindOf()
    // later compares with, and offer points to the matching offerKind.
    return {QString::fromLatin1(K::kind), QString::fromLatin1(table), std::move(list), std::move(dependents),
        std::move(afterDelete), &offerKind<K>};
}

// The write-record entry keeps a reference to the handler for its follow-up, so neither the list
// nor a copy of it may be used after the handler is gone.
QList<Kind> kinds(WriterDocumentTypeDaoHandler &handler)
{
    return {
        kind<TypeDaoCalls::BookGroup>(
            "book_group", [](auto &dao, auto &ids) { return rows(dao.listByBookGroupIdList(ids)); }),
        kind<TypeDaoCalls::Book>(
            "book", [](auto &dao, auto &ids) { return rows(dao.listByBookIdList(ids)); },
            [](WriterDatabaseUi &db, const QList<std::int64_t> &ids) {
                SqliteDatabase &sql = db.database();
                // Ids from four tables are joined in one list without saying which table each came
                // from. With volumes 4 and 5, chapter 9 and no outlines or elements, the result is
                // 4, 5, 9.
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
    // Null counts as no rows; anything else that is not an array is refused.
    if (value.is_null())
        return [] { return std::optional<ColumnMap>(); };
    if (!value.is_array())
        message::refuse("列映射列表");
    // The iterators point into the message value, which must outlive the returned function and
    // stay unchanged. For two maps, the first two calls give rows and the third gives nullopt.
    return [at = value.begin(), end = value.end(), last = ColumnMap()]() mutable -> std::optional<ColumnMap> {
        if (at == end)
            return std::nullopt;
        // The previous row serves as the pattern for the next row's keys. It is empty before the
        // first row and after a map without columns, and then the map is converted on its own.
        last = last.isEmpty() ? message::toColumnMap(*at) : message::toColumnMap(*at, last);
        ++at;
        return last;
    };
}

// For DAO methods that want the whole list at once. A null value has size 0, so it reserves
// nothing and gives an empty list.
QList<ColumnMap> columnMaps(const TaskValue &value)
{
    QList<ColumnMap> maps;
    const WriterDocumentTypeDao::NextRow next = messageRows(value);
    maps.reserve(qsizetype(value.size()));
    while (std::optional<ColumnMap> map = next())
        maps.append(std::move(*map));
    return maps;
}

// The table entry of the kind K.
template<typename K> const Kind &kindOf(const QList<Kind> &all)
{
    // The returned reference points into the list, so the list must outlive it. Reaching the throw
    // means that kinds() has no entry for K.
    for (const Kind &kind : all) {
        if (kind.name == QLatin1String(K::kind))
            return kind;
    }
    throw AppException(QStringLiteral("缺少文档处理器 kind:") + QLatin1String(K::kind));
}

// The entity steps of a document write, each on the table of its kind.
struct StepWriter
{
    // Both references must outlive the writer, because the deleted list points at entries of the
    // kinds.
    WriterDatabaseUi &db;
    const QList<Kind> &all;
    // The kinds whose rows were deleted, in order.
    QList<const Kind *> deleted = {};

    // std::visit picks the overload by the step's type. Write records are converted to a full list
    // because their method takes one; other kinds are streamed row by row.
    template<typename K> void operator()(const TypeDaoCalls::AddRows<K> &step)
    {
        WriterDocumentTypeDao &dao = db.writerTypeDao();
        if constexpr (K::withFirstDownload)
            dao.addWriteRecordList(columnMaps(step.maps.value()), step.firstDownload);
        else
            dao.addRows(kindOf<K>(all).table, messageRows(step.maps.value()));
    }
    template<typename K> void operator()(const TypeDaoCalls::SetRows<K> &step)
    {
        WriterDocumentTypeDao &dao = db.writerTypeDao();
        if constexpr (K::withFirstDownload)
            dao.setWriteRecordList(columnMaps(step.maps.value()), step.firstDownload);
        else
            dao.setRows(kindOf<K>(all).table, messageRows(step.maps.value()));
    }
    template<typename K> void operator()(const TypeDaoCalls::DeleteRows<K> &step)
    {
        const Kind &kind = kindOf<K>(all);
        db.writerTypeDao().deleteByIds(kind.table, step.ids);
        // Only noted here, because the transaction is still open. A kind deleted in two steps is
        // noted twice, so its follow-up must bear being run again.
        deleted.append(&kind);
    }
};

// New document rows, each with the id the engine reserved for it.
void createDocumentRows(WriterDocumentBasicDao &documents, const TaskValue &rows)
{
    const QList<ColumnMap> created = columnMaps(rows);
    const QList<std::optional<std::int64_t>> ids = documents.createDocuments(created);
    for (qsizetype i = 0; i < created.size(); ++i) {
        const QVariant wanted = created[i].value(QStringLiteral("id"));
        // An index past the end of the result gives an empty optional, so a short list fails like
        // a missing id. If a row asks for id 12, only 12 passes; an empty result or 13 throws
        // before the caller commits.
        if (!ids.value(i) || *ids.value(i) != wanted.toLongLong())
            throw AppException(QStringLiteral("新建文档失败 id:%1").arg(wanted.toLongLong()));
    }
}

// New documents and their entity rows in one transaction. The rows are made from the message one at
// a time, so a batch of long texts is not held a second time as rows.
void addDocumentsWithEntities(
    WriterDatabaseUi &db, const QList<Kind> &all, const TypeDaoCalls::AddBatch &batch)
{
    // The batch fails whole: its steps join the transaction instead of opening savepoints.
    SqliteTransaction transaction(
        db.database(), SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
    // Document rows go first, so an id mismatch stops the batch before any entity row is
    // converted.
    createDocumentRows(db.writerBasicDao(), batch.createDocuments.value());
    WriterDocumentTypeDao &dao = db.writerTypeDao();
    for (const TypeDaoCalls::AddStep &step : batch.entities) {
        std::visit(
            [&]<typename K>(const TypeDaoCalls::AddRows<K> &rows) {
                if constexpr (K::withFirstDownload) {
                    // Each record is passed in a list of its own, so only one is held as a column
                    // map at a time. A null value has nothing to iterate and adds nothing.
                    for (const TaskValue &map : rows.maps.value())
                        dao.addWriteRecordList({message::toColumnMap(map)}, rows.firstDownload);
                } else {
                    dao.addRows(kindOf<K>(all).table, messageRows(rows.maps.value()));
                }
            },
            step);
    }
    // An exception in any step above skips this line.
    transaction.commit();
}

// The document rows (new ones with the ids the engine reserved) and the entity steps of one engine
// operation in one transaction.
void writeDocuments(
    WriterDatabaseUi &db, qint64 uid, const QList<Kind> &all, const TypeDaoCalls::WriteBatch &batch)
{
    // Declared outside the block, so the noted deletions are still there once the transaction
    // object is gone.
    StepWriter steps {db, all};
    {
        // The write fails whole: its steps join the transaction instead of opening savepoints.
        SqliteTransaction transaction(
            db.database(), SqliteTransaction::Mode::Immediate, SqliteTransaction::Nested::Join);
        WriterDocumentBasicDao &documents = db.writerBasicDao();
        // The order is new rows, changes, deletions, then entity steps as listed. A change can
        // therefore reach a document created in the same batch.
        createDocumentRows(documents, batch.createDocuments.value());
        documents.modifyDocuments(columnMaps(batch.modifyDocuments.value()));
        if (!batch.deleteDocuments.isEmpty())
            documents.deleteDocuments(batch.deleteDocuments);
        for (const TypeDaoCalls::WriteStep &step : batch.entities)
            std::visit(steps, step);
        transaction.commit();
    }
    // After the commit, a follow-up sees the final tables, and its failure no longer undoes the
    // write. If the batch removed the last write record, the table is now empty and the statistics
    // are cleared.
    for (const Kind *kind : std::as_const(steps.deleted)) {
        if (kind->afterDelete)
            kind->afterDelete(db, uid);
    }
}

// The ids that go with rows of several kinds, without repeats; reads only.
QList<std::int64_t> dependentIds(WriterDatabaseUi &db, const QList<Kind> &all, const EntityIdGroups &ids)
{
    // The list keeps the order in which ids were first found, which a QSet does not, and the set
    // makes the repeat test quick. Groups yielding 4, 9 and 9, 10 give 4, 9, 10.
    QList<std::int64_t> found;
    QSet<std::int64_t> seen;
    for (const auto &[name, group] : ids.groups) {
        const auto kind
            = std::find_if(all.begin(), all.end(), [&name](const Kind &k) { return name == k.name; });
        // An unknown kind refuses the whole query, since skipping it would return a list that
        // looks complete.
        if (kind == all.end())
            message::refuse("依赖查询列表");
        // Ids passed in are not filtered out: asking for a book together with its volume 4 can
        // return 4.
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

// Built on the first call and then shared, so the handler registered with the process and the one
// that receives notices hold the same hooks.
const std::shared_ptr<WriterDocumentTypeDaoHandler> &writerDocumentTypeDaoHandler()
{
    static const std::shared_ptr<WriterDocumentTypeDaoHandler> handler
        = std::make_shared<WriterDocumentTypeDaoHandler>();
    return handler;
}

void receiveDocStatusEvent(const TaskValue &params)
{
    // Parsed before the coroutine starts, so an error in the notice itself goes to the caller and
    // not to the log.
    const document_message::StatusNotice notice = document_message::toStatusNotice(params);
    // The task is not awaited, so event delivery does not wait for the work. The data comes in as
    // parameters because those live in the coroutine frame, while captures would vanish with the
    // temporary lambda at the first suspension.
    [](DocumentStatus status, QList<DocumentClient> records) -> QCoro::Task<> {
        try {
            auto handling = writerDocumentTypeDaoHandler()->handleDocStatus(status, std::move(records));
            co_await std::move(handling);
        } catch (const std::exception &error) {
            // With nobody awaiting the task, an error would otherwise go unnoticed.
            CommonLog::logError(QStringLiteral("handleDocStatus:") + QString::fromUtf8(error.what()));
        }
    }(notice.status, notice.records);
}

WriterDocumentTypeDaoHandler::WriterDocumentTypeDaoHandler()
    : Handler(QString::fromLatin1(TypeDaoCalls::service.value))
{
    // Copied into the lambdas for the calls that span several kinds, so the entries they point to
    // live as long as the calls do.
    const QList<Kind> all = kinds(*this);
    for (const Kind &kind : all)
        kind.offer(*this, kind);
    on<TypeDaoCalls::DependentIdList>([all](std::int64_t uid, const EntityIdGroups &ids) {
        return dependentIds(WriterDatabaseUi::getWriteDatabase(uid), all, ids);
    });
    on<TypeDaoCalls::WriteDocuments>([all](std::int64_t uid, const TypeDaoCalls::WriteBatch &batch) {
        writeDocuments(WriterDatabaseUi::getWriteDatabase(uid), uid, all, batch);
    });
    // The uid only selects the database here: this batch deletes nothing, so no follow-up needs
    // it.
    on<TypeDaoCalls::AddDocumentsWithEntities>([all](std::int64_t uid, const TypeDaoCalls::AddBatch &batch) {
        addDocumentsWithEntities(WriterDatabaseUi::getWriteDatabase(uid), all, batch);
    });
}

// A function set in _clearStatistics replaces the default clearing completely.
void WriterDocumentTypeDaoHandler::clearStatistics(qint64 uid) const
{
    if (_clearStatistics)
        _clearStatistics(uid);
    else
        clearDayStatistics(uid);
}

void WriterDocumentTypeDaoHandler::clearDayStatistics(qint64 uid)
{
    // Each account has its own box: uid 7 opens "calendar_7".
    const std::shared_ptr<Box> box = Dataset::openBox(QStringLiteral("calendar_%1").arg(uid));
    box->clear();
    Dataset::closeBox(box);
}

// The list is taken by value because the loop suspends while using it. Documents are handled one
// after another, and an exception ends the loop with the rest untouched.
QCoro::Task<> WriterDocumentTypeDaoHandler::handleDocStatus(
    DocumentStatus status, QList<DocumentClient> documents)
{
    if (status != DocumentStatus::delete_)
        co_return;
    for (const DocumentClient &document : documents) {
        // With document 5 of type 11 and document 6 of type 12, only 5 is passed to _dissolve;
        // without that hook no document is.
        if (document.type != 11 || !_dissolve)
            continue;
        auto dissolving = _dissolve(document.id);
        co_await std::move(dissolving);
    }
}
