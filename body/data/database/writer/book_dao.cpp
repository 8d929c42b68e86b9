/*
 * Reads books, and the totals taken from their volumes and chapters, through one borrowed SQLite
 * connection; nothing here writes. A lookup of one book prepares a statement, binds the id, steps
 * once and copies the columns into a value object by position, so a select list and the reads
 * below it must change together. A missing row comes back as nullopt or as 0, depending on the
 * method. Whether a trashed book is found also depends on the method: the test on `trashedAt`
 * stands in the SQL or is left out there.
 */
#include "data/database/writer/book_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/row_reader.h"

#include <QDateTime>

namespace {

// Folds three cases into 0: no row, a NULL column and a stored 0. The NULL test matters for SUM,
// which over no rows still yields one row holding NULL. Use it only where the caller need not tell
// these cases apart.
std::int64_t firstIntegerOr0(SqliteStatement &statement)
{
    if (!statement.step() || statement.isNull(0))
        return 0;
    return statement.columnInt64(0);
}

} // namespace

QList<std::shared_ptr<BookshelfBookVo>> BookDao::listBookshelfBookVo(std::int64_t groupId)
{
    // The test for a live chapter belongs to the ON clause. In the WHERE clause it would drop each
    // book whose last-written chapter is trashed or gone, instead of listing it without a chapter.
    auto statement = _db.prepare(QStringLiteral(
        "SELECT b.`id`, b.`sort`, b.`name`, b.`cover`, c.`id`, c.`title`, c.`updatedAt` FROM `book` b "
        "LEFT JOIN `book_chapter` c ON c.`id` = b.`writeChapterId` AND c.`trashedAt` = 0 "
        "WHERE b.`groupId` = ?1 AND b.`trashedAt` = 0 ORDER BY b.`sort`, b.`createdAt`"));
    statement.bind(1, groupId);
    QList<std::shared_ptr<BookshelfBookVo>> books;
    while (statement.step()) {
        const RowReader row(statement);
        auto book = std::make_shared<BookshelfBookVo>();
        book->id = row.integer(0, "id");
        book->sort = row.integer(1, "sort");
        book->name = row.text(2, "name");
        book->cover = FileValue {row.text(3, "cover")};
        // Taken from the joined chapter, not from the book's own column, so an id here means that
        // the chapter exists and is live.
        book->writeChapterId = row.optionalInteger(4, "writeChapterId");
        if (book->writeChapterId) {
            book->lastEdit = QStringLiteral("最新编辑：") + row.text(5, "writeChapterTitle");
            // Milliseconds since 1970 shown in local time: a value of 0 reads 1970.01.01 08:00 on
            // a machine set to UTC+8.
            book->lastWrite = QStringLiteral("上一次码字：")
                + QDateTime::fromMSecsSinceEpoch(row.integer(6, "writeChapterTime"))
                      .toString(QStringLiteral("yyyy.MM.dd HH:mm"));
        } else {
            // Reached when the book names no chapter, and also when the named chapter is trashed
            // or deleted.
            book->lastEdit = QStringLiteral("最新编辑：无");
            book->lastWrite = QStringLiteral("上一次码字：无");
        }
        books.append(std::move(book));
    }
    return books;
}

// A book without live chapters has no entry at all, so look ids up with a default of 0. Live
// chapters of 1200 and 800 words and a trashed one of 500 give 2000.
QHash<std::int64_t, std::int64_t> BookDao::calcAllBookWords()
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `bookId`, SUM(`wordCount`) AS `words` FROM `book_chapter` "
                                     "WHERE `trashedAt` = 0 GROUP BY `bookId`"));
    QHash<std::int64_t, std::int64_t> words;
    while (statement.step())
        words.insert(statement.columnInt64(0), statement.isNull(1) ? 0 : statement.columnInt64(1));
    return words;
}

QList<BookTrashVo> BookDao::listBookTrashVo()
{
    // `trashedAt` serves twice: any value but 0 marks the book as trashed, and the value itself
    // puts the latest first.
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `name`, `cover`, `sort`, `trashedAt` FROM `book` "
                                     "WHERE `trashedAt` != 0 ORDER BY `trashedAt` DESC, `sort`, "
                                     "`createdAt`"));
    QList<BookTrashVo> books;
    while (statement.step()) {
        const RowReader row(statement);
        BookTrashVo book;
        book.id = row.integer(0, "id");
        book.name = row.text(1, "name");
        book.cover = FileValue {row.text(2, "cover")};
        book.sort = row.integer(3, "sort");
        book.trashedAt = row.integer(4, "trashedAt");
        books.append(book);
    }
    return books;
}

// A trashed book gives nullopt just like an unknown id, so `trashedAt` of a returned book is 0.
std::optional<BookPo> BookDao::getBook(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `id`, `groupId`, `writeChapterId`, `name`, `cover`, `intro`, `quickInput`, `fee`, "
        "`sort`, `trashedAt`, `createdAt` FROM `book` WHERE `id` = ?1 AND `trashedAt` = 0"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookPo book;
    book.id = row.integer(0, "id");
    book.groupId = row.integer(1, "groupId");
    book.writeChapterId = row.integer(2, "writeChapterId");
    book.name = row.text(3, "name");
    book.cover = FileValue {row.text(4, "cover")};
    book.intro = row.text(5, "intro");
    book.quickInput = row.text(6, "quickInput");
    book.fee = row.integer(7, "fee");
    book.sort = row.integer(8, "sort");
    book.trashedAt = row.integer(9, "trashedAt");
    book.createdAt = row.integer(10, "createdAt");
    return book;
}

// Volumes and chapters are counted by separate statements because a join on the book would pair
// them: 2 volumes and 30 chapters would count as 60 rows. An unknown book gives zeros, not a
// failure.
BookStatVo BookDao::getBookStatVo(std::int64_t bookId)
{
    BookStatVo stat;
    auto volumes = _db.prepare(
        QStringLiteral("SELECT COUNT(`id`) FROM `book_volume` WHERE `bookId` = ?1 AND `trashedAt` = 0"));
    volumes.bind(1, bookId);
    stat.volumeCount = firstIntegerOr0(volumes);
    auto chapters = _db.prepare(QStringLiteral("SELECT COUNT(`id`), SUM(`wordCount`) FROM `book_chapter` "
                                               "WHERE `bookId` = ?1 AND `trashedAt` = 0"));
    chapters.bind(1, bookId);
    // An aggregate without GROUP BY yields one row even when nothing matches, here a count of 0
    // and a NULL sum, hence the NULL test on the sum.
    if (chapters.step()) {
        stat.chapterCount = chapters.isNull(0) ? 0 : chapters.columnInt64(0);
        stat.wordCount = chapters.isNull(1) ? 0 : chapters.columnInt64(1);
    }
    return stat;
}

// Answers for trashed books too, unlike getBookQuickInputFee; nullopt means that there is no such
// row.
std::optional<QString> BookDao::getBookQuickInput(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `quickInput` FROM `book` WHERE `id` = ?1"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    return RowReader(statement).text(0, "quickInput");
}

std::optional<BookInfoVo> BookDao::getBookInfoVo(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `id`, `name`, `cover`, `intro` FROM `book` WHERE `id` = ?1 AND `trashedAt` = 0"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookInfoVo book;
    book.id = row.integer(0, "id");
    book.name = row.text(1, "name");
    book.cover = FileValue {row.text(2, "cover")};
    book.intro = row.text(3, "intro");
    return book;
}

// The same total as this book's entry in calcAllBookWords, but 0 where that hash has no entry.
std::int64_t BookDao::getBookWords(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT SUM(`wordCount`) AS `words` FROM `book_chapter` WHERE `bookId` = ?1 AND `trashedAt` = 0"));
    statement.bind(1, bookId);
    return firstIntegerOr0(statement);
}

std::optional<std::pair<QString, std::int64_t>> BookDao::getBookQuickInputFee(std::int64_t bookId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT `quickInput`, `fee` FROM `book` WHERE `id` = ?1 AND `trashedAt` = 0"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    // A NULL fee counts as 0, while a missing or trashed book has already returned nullopt, so the
    // caller can tell the two apart.
    return std::make_pair(row.text(0, "quickInput"), row.optionalInteger(1, "fee").value_or(0));
}

// A result of 0 is a real answer, a book directly on the shelf; only nullopt means that the book
// does not exist.
std::optional<std::int64_t> BookDao::getGroupIdByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `groupId` FROM `book` WHERE `id` = ?1"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    return RowReader(statement).integer(0, "groupId");
}

QList<std::int64_t> BookDao::listIdByGroupId(std::int64_t groupId)
{
    // Without an ORDER BY the order of the ids is not defined.
    auto statement = _db.prepare(QStringLiteral("SELECT `id` FROM `book` WHERE `groupId` = ?1"));
    statement.bind(1, groupId);
    QList<std::int64_t> ids;
    while (statement.step())
        ids.append(statement.columnInt64(0));
    return ids;
}

std::optional<BookPo> BookDao::getBookIdNameByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `name` FROM `book` WHERE `id` = ?1 LIMIT 1"));
    statement.bind(1, bookId);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    // Only the id and the name are filled in; do not take this object for the whole row.
    BookPo book;
    book.id = row.integer(0, "id");
    book.name = row.text(1, "name");
    return book;
}

std::optional<std::pair<std::int64_t, std::int64_t>> BookDao::findMadeBook(
    const QString &name, std::int64_t createdAt)
{
    // The subquery must qualify `book`.`id`, since a bare `id` there would mean the chapter's own
    // id. It counts trashed chapters too.
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `id`, (SELECT COUNT(*) FROM `book_chapter` WHERE `bookId` = `book`.`id`) FROM `book` "
        "WHERE `name` = ?1 AND `createdAt` = ?2 ORDER BY `id` DESC LIMIT 1"));
    statement.bind(1, name);
    statement.bind(2, createdAt);
    if (!statement.step())
        return std::nullopt;
    return std::pair {statement.columnInt64(0), statement.columnInt64(1)};
}

// Gives 0 for an unknown book as well as for one without a last-written chapter, and does not
// check that the chapter still exists.
std::int64_t BookDao::getWriteChapterIdByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `writeChapterId` FROM `book` WHERE `id` = ?1"));
    statement.bind(1, bookId);
    return firstIntegerOr0(statement);
}

// Gives 0 for an unknown book too; getBookQuickInputFee keeps that case apart but skips trashed
// books.
std::int64_t BookDao::getBookFee(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `fee` FROM `book` WHERE `id` = ?1"));
    statement.bind(1, bookId);
    return firstIntegerOr0(statement);
}
