#include "data/database/writer/chapter_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"

QList<BookChapterPo> ChapterDao::listChapterIdVolumeIdTitleContentByBookId(std::int64_t bookId)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `volumeId`, `title`, `content` FROM `book_chapter` "
                                     "WHERE `bookId` = ?1 AND `trashedAt` = 0 ORDER BY `sort`"));
    statement.bind(1, bookId);
    QList<BookChapterPo> chapters;
    while (statement.step()) {
        const RowReader row(statement);
        BookChapterPo chapter;
        chapter.id = row.integer(0, "id");
        chapter.volumeId = row.integer(1, "volumeId");
        chapter.title = row.text(2, "title");
        chapter.content = row.text(3, "content");
        chapters.append(chapter);
    }
    return chapters;
}

QList<std::int64_t> ChapterDao::listIdDependVolume(const QList<std::int64_t> &volumeIds)
{
    return dependentIds(_db, QStringLiteral("book_chapter"), QStringLiteral("volumeId"), volumeIds);
}

QList<std::int64_t> ChapterDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_chapter"), QStringLiteral("bookId"), bookIds);
}
