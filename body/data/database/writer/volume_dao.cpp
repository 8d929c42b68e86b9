#include "data/database/writer/volume_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"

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
