#pragma once

#include "data/database/writer/statement_cache.h"
#include "entity/sync/document/column_map.h"
#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

class SqliteDatabase;
class SqliteStatement;

// Table access of the `document` table: one row per sync document.
class WriterDocumentBasicDao
{
public:
    explicit WriterDocumentBasicDao(SqliteDatabase &db);

    std::int64_t count();
    std::int64_t countDocument(int type);
    // The id the next inserted row gets: above every id the table has had.
    std::int64_t nextDocumentId();

    QList<DocumentClient> queryById(const QList<std::int64_t> &ids);
    QList<DocumentId> queryIdById(const QList<std::int64_t> &ids);
    QList<DocumentClient> queryByCid(const QStringList &cids);
    QList<DocumentId> queryIdByCid(const QStringList &cids);

    // Pages count from 1. Rows of equal level are ordered by cid (first two) or by id, so that
    // pages neither overlap nor skip rows.
    QList<DocumentClient> queryByUnDeleted(int page, int size);
    QList<DocumentClient> queryInCompress(int page, int size);
    QList<DocumentClient> queryWaitUpload(int page, int size);

    QList<DocumentClient> queryDocumentConflicted();
    bool queryHasConflicted();
    bool queryIsNeedUpload();
    bool queryIsSynced();
    QList<std::int64_t> queryInCleanUnEntity();

    // One transaction; a row that breaks a constraint is skipped and gives no id.
    QList<std::optional<std::int64_t>> createDocuments(const QList<ColumnMap> &maps);
    void modifyDocuments(const QList<ColumnMap> &maps);
    void deleteDocuments(const QList<std::int64_t> &ids);

    static DocumentClient readDocument(const SqliteStatement &statement);

private:
    static DocumentId readDocumentId(const SqliteStatement &statement);
    // `select` with the rows whose `column` is in `ids`, in IN lists of at most 999.
    template<typename Row, typename Id>
    QList<Row> selectIn(const QString &select, const QString &column, const QList<Id> &ids,
        Row (*read)(const SqliteStatement &));
    QList<DocumentClient> queryDocuments(const QString &sql, int page, int size);
    QList<DocumentClient> queryDocuments(const QString &sql);
    bool exists(const QString &sql);

    SqliteDatabase &_db;
    StatementCache _cache;
};
