#pragma once

#include "data/database/writer/statement_cache.h"
#include "entity/po/book_chapter_po.h"
#include "entity/po/book_element_po.h"
#include "entity/po/book_group_po.h"
#include "entity/po/book_outline_po.h"
#include "entity/po/book_po.h"
#include "entity/po/book_volume_po.h"
#include "entity/po/write_record_po.h"
#include "entity/sync/document/column_map.h"

#include <QDate>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

class SqliteDatabase;

// Table access through which the sync engine writes and reads the seven entity tables. Adds and
// sets run as one transaction that rolls back whole on any constraint violation; lists and deletes
// run in IN lists of at most 999 ids with no transaction around them.
class WriterDocumentTypeDao
{
public:
    explicit WriterDocumentTypeDao(SqliteDatabase &db);

    void addBookGroupList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book_group"), maps); }
    void setBookGroupList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book_group"), maps); }
    QList<BookGroupPo> listByBookGroupIdList(const QList<std::int64_t> &ids);
    void delByBookGroupIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("book_group"), ids);
    }

    void addBookList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book"), maps); }
    void setBookList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book"), maps); }
    QList<BookPo> listByBookIdList(const QList<std::int64_t> &ids);
    void delByBookIdList(const QList<std::int64_t> &ids) { deleteByIds(QStringLiteral("book"), ids); }

    void addVolumeList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book_volume"), maps); }
    void setVolumeList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book_volume"), maps); }
    QList<BookVolumePo> listByVolumeIdList(const QList<std::int64_t> &ids);
    void delByVolumeIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("book_volume"), ids);
    }

    void addChapterList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book_chapter"), maps); }
    void setChapterList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book_chapter"), maps); }
    QList<BookChapterPo> listByChapterIdList(const QList<std::int64_t> &ids);
    void delByChapterIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("book_chapter"), ids);
    }

    void addOutlineList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book_outline"), maps); }
    void setOutlineList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book_outline"), maps); }
    QList<BookOutlinePo> listByOutlineIdList(const QList<std::int64_t> &ids);
    void delByOutlineIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("book_outline"), ids);
    }

    void addElementList(const QList<ColumnMap> &maps) { addList(QStringLiteral("book_element"), maps); }
    void setElementList(const QList<ColumnMap> &maps) { setList(QStringLiteral("book_element"), maps); }
    QList<BookElementPo> listByElementIdList(const QList<std::int64_t> &ids);
    void delByElementIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("book_element"), ids);
    }

    // firstDownload: true only while a first download applies packages; otherwise the archive
    // flags of the days the maps touch (today excepted) are reset.
    void addWriteRecordList(const QList<ColumnMap> &maps, bool firstDownload);
    void setWriteRecordList(const QList<ColumnMap> &maps, bool firstDownload);
    QList<WriteRecordPo> listByWriteRecordIdList(const QList<std::int64_t> &ids);
    void delByWriteRecordIdList(const QList<std::int64_t> &ids)
    {
        deleteByIds(QStringLiteral("write_record"), ids);
    }

    // The generic forms behind the named ones; the table and every key must be known. A refused row
    // rolls back the rows of the list written before it.
    void addList(const QString &table, const QList<ColumnMap> &maps);
    void setList(const QString &table, const QList<ColumnMap> &maps);
    // The next row of a batch, or none after the last.
    using NextRow = std::function<std::optional<ColumnMap>()>;
    // The same with the rows made one at a time as they are written, so a batch of long texts is
    // never held whole as rows: a row is checked just before it is written, and a refused row rolls
    // back the rows written before it.
    void addRows(const QString &table, const NextRow &next);
    void setRows(const QString &table, const NextRow &next);
    void deleteByIds(const QString &table, const QList<std::int64_t> &ids);

    // Epoch seconds of 00:00 UTC of the given local calendar date.
    static std::int64_t dayKey(const QDate &localDate);

private:
    template<typename Row, typename Read>
    QList<Row> listByIds(
        const QString &table, const QString &columns, const QList<std::int64_t> &ids, Read read);
    void resetArchive(const QList<ColumnMap> &maps, bool firstDownload);

    SqliteDatabase &_db;
    StatementCache _cache;
};
