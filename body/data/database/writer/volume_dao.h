#pragma once

#include "entity/po/book_volume_po.h"
#include "entity/vo/volume_vo.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

class SqliteDatabase;

// Queries of the `book_volume` table. "Live" volumes have `trashedAt` 0.
class VolumeDao
{
public:
    explicit VolumeDao(SqliteDatabase &db)
        : _db(db)
    { }

    // The volume row, live or trashed.
    std::optional<BookVolumePo> getVolume(std::int64_t volumeId);
    // The greatest sort of the book's live volumes; 0 when none.
    std::int64_t getEndSortByBookId(std::int64_t bookId);
    // The live volumes of a book by sort, then id.
    QList<std::shared_ptr<ContentsVolumeVo>> listAllContentsVolumeVos(std::int64_t bookId);
    QList<std::shared_ptr<ContentsVolumeSortVo>> listAllContentsVolumeSortVos(std::int64_t bookId);
    QList<ContentsVolumeNaiveVo> listContentsVolumeNaiveVos(std::int64_t bookId);
    std::int64_t getCountByBookId(std::int64_t bookId);
    // True when the volume row exists and is trashed.
    bool isVolumeInTrash(std::int64_t volumeId);
    // The live volumes of a book with only id and name, by sort, then id.
    QList<BookVolumePo> listVolumeIdNameByBookId(std::int64_t bookId);
    // Every volume of the books, live or trashed.
    QList<std::int64_t> listIdDependBook(const QList<std::int64_t> &bookIds);

private:
    template<typename Row> QList<Row> listLive(std::int64_t bookId);

    SqliteDatabase &_db;
};
