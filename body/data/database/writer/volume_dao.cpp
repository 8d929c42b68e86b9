/*
 * Reads volume rows by book or by volume id. Apart from the dependent-id lookup, a query prepares
 * its own statement, binds its id as ?1 and copies columns by position, so a SELECT list and the
 * reader indexes below it must change together. The three contents lists share one template, which
 * fills plain rows and shared pointers alike.
 */
#include "data/database/writer/volume_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"

#include <type_traits>

namespace {

// The type to construct for a row: T itself for a plain row, the pointed-to type for a shared
// pointer.
template<typename T> struct Pointee
{
    using type = T;
};
template<typename T> struct Pointee<std::shared_ptr<T>>
{
    using type = T;
};

// Gives the object whose members are filled. A pointer, or a type with get(), is dereferenced and
// so must not be null; a plain row comes back as it is.
template<typename T> auto &deref(T &row)
{
    if constexpr (std::is_pointer_v<T> || requires { row.get(); })
        return *row;
    else
        return row;
}

} // namespace

// Sets only id, sort and name. Equal sorts fall back to the id, which keeps the order stable: ids
// 7 and 3, both with sort 2, come out as 3, 7.
template<typename Row> QList<Row> VolumeDao::listLive(std::int64_t bookId)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `sort`, `name` FROM `book_volume` WHERE `bookId` = ?1 "
                                     "AND `trashedAt` = 0 ORDER BY `sort` ASC, `id` ASC"));
    statement.bind(1, bookId);
    QList<Row> rows;
    while (statement.step()) {
        const RowReader reader(statement);
        Row row;
        // A default shared pointer is null, so its object has to exist before deref reaches into
        // it.
        if constexpr (requires { row.get(); })
            row = std::make_shared<typename Pointee<Row>::type>();
        auto &vo = deref(row);
        vo.id = reader.integer(0, "id");
        vo.sort = reader.integer(1, "sort");
        vo.name = reader.text(2, "name");
        rows.append(std::move(row));
    }
    return rows;
}

// There is no trash filter here; a caller that wants a live volume has to look at trashedAt. An
// unknown id gives nullopt.
std::optional<BookVolumePo> VolumeDao::getVolume(std::int64_t volumeId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `id`, `bookId`, `name`, `intro`, `sort`, `trashedAt` FROM `book_volume` WHERE `id` = ?1"));
    statement.bind(1, volumeId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookVolumePo volume;
    volume.id = row.integer(0, "id");
    volume.bookId = row.integer(1, "bookId");
    volume.name = row.text(2, "name");
    volume.intro = row.text(3, "intro");
    volume.sort = row.integer(4, "sort");
    volume.trashedAt = row.integer(5, "trashedAt");
    return volume;
}

// Live sorts 1, 2 and 5 give 5. A greatest sort of 0 cannot be told from a book without live
// volumes.
std::int64_t VolumeDao::getEndSortByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `sort` FROM `book_volume` WHERE `bookId` = ?1 AND "
                                                "`trashedAt` = 0 ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, bookId);
    return statement.step() ? RowReader(statement).integer(0, "sort") : 0;
}

QList<std::shared_ptr<ContentsVolumeVo>> VolumeDao::listAllContentsVolumeVos(std::int64_t bookId)
{
    return listLive<std::shared_ptr<ContentsVolumeVo>>(bookId);
}

QList<std::shared_ptr<ContentsVolumeSortVo>> VolumeDao::listAllContentsVolumeSortVos(std::int64_t bookId)
{
    return listLive<std::shared_ptr<ContentsVolumeSortVo>>(bookId);
}

QList<ContentsVolumeNaiveVo> VolumeDao::listContentsVolumeNaiveVos(std::int64_t bookId)
{
    return listLive<ContentsVolumeNaiveVo>(bookId);
}

std::int64_t VolumeDao::getCountByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT COUNT(`id`) FROM `book_volume` WHERE `bookId` = ?1 AND `trashedAt` = 0"));
    statement.bind(1, bookId);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// A missing volume gives false just as a live one does, so false does not prove that the row
// exists.
bool VolumeDao::isVolumeInTrash(std::int64_t volumeId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT 1 FROM `book_volume` WHERE `id` = ?1 AND `trashedAt` != 0 LIMIT 1"));
    statement.bind(1, volumeId);
    return statement.step();
}

QList<BookVolumePo> VolumeDao::listVolumeIdNameByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `name` FROM `book_volume` WHERE `bookId` = ?1 "
                                                "AND `trashedAt` = 0 ORDER BY `sort`, `id`"));
    statement.bind(1, bookId);
    QList<BookVolumePo> volumes;
    while (statement.step()) {
        const RowReader row(statement);
        BookVolumePo volume;
        volume.id = row.integer(0, "id");
        volume.name = row.text(1, "name");
        volumes.append(volume);
    }
    return volumes;
}

QList<std::int64_t> VolumeDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_volume"), QStringLiteral("bookId"), bookIds);
}
