/*
 * Reads chapters in the cuts callers need, from whole rows and neighbours to contents lists, trash
 * and bare ids, and runs the paged text search. Rows are mapped by column position, so each select
 * list and its reader must change together. Contents lists share contentsQuery and listContents;
 * plain lists of live chapters share listLiveChaptersOfBook. For a search, searchChapterPage
 * splits the book into groups of volumes with equal sort, gets the SQL for each group from
 * searchQuery, and hands texts and rows to two callbacks. Some queries skip trashed chapters and
 * others include them, as their SQL says.
 */
#include "data/database/writer/chapter_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/dependent_ids.h"
#include "data/database/writer/row_reader.h"
#include "data/database/writer/sql_kit.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The order is a contract with readChapter, which reads these columns by position.
// getChapterDetail repeats the same order by hand with a table prefix, so a new column has to go
// into all three places.
const QString allColumns
    = QStringLiteral("`id`, `bookId`, `volumeId`, `title`, `content`, `wordCount`, "
                     "`inputCursor`, `history`, `sort`, `trashedAt`, `createdAt`, `updatedAt`");

// `at` is the position of the chapter's first column, for queries that select something ahead of
// it: with 2, the id is read from column 2 and `updatedAt` from column 13.
BookChapterPo readChapter(const RowReader &row, int at = 0)
{
    BookChapterPo chapter;
    chapter.id = row.integer(at + 0, "id");
    chapter.bookId = row.integer(at + 1, "bookId");
    chapter.volumeId = row.integer(at + 2, "volumeId");
    chapter.title = row.text(at + 3, "title");
    chapter.content = row.text(at + 4, "content");
    chapter.wordCount = row.integer(at + 5, "wordCount");
    chapter.inputCursor = row.integer(at + 6, "inputCursor");
    chapter.history = FileValue {row.text(at + 7, "history")};
    chapter.sort = row.integer(at + 8, "sort");
    chapter.trashedAt = row.integer(at + 9, "trashedAt");
    chapter.createdAt = row.integer(at + 10, "createdAt");
    chapter.updatedAt = row.integer(at + 11, "updatedAt");
    return chapter;
}

std::optional<std::int64_t> firstId(SqliteStatement &statement)
{
    if (!statement.step())
        return std::nullopt;
    return RowReader(statement).integer(0, "id");
}

// Expects exactly the columns id, title and sort, in this order. The other fields of the chapter
// keep their defaults.
std::optional<BookChapterPo> idTitleSort(SqliteStatement &statement)
{
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    BookChapterPo chapter;
    chapter.id = row.integer(0, "id");
    chapter.title = row.text(1, "title");
    chapter.sort = row.integer(2, "sort");
    return chapter;
}

std::optional<std::int64_t> optionalTime(SqliteStatement &statement)
{
    if (!statement.step())
        return std::nullopt;
    return RowReader(statement).integer(0, "createdAt");
}

} // namespace

// Looks only inside the given volume, so its last chapter has no next one even when another volume
// follows. The comparison is strict: among sorts 1, 2 and 5, the chapter after 2 is the one with
// 5.
std::optional<std::int64_t> ChapterDao::getNextId(
    std::int64_t bookId, std::int64_t volumeId, std::int64_t sort)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id` FROM `book_chapter` WHERE `bookId` = ?1 AND "
                                                "`volumeId` = ?2 AND `trashedAt` = 0 AND `sort` > ?3 "
                                                "ORDER BY `sort` ASC LIMIT 1"));
    statement.bind(1, bookId).bind(2, volumeId).bind(3, sort);
    return firstId(statement);
}

// Mirrors getNextId: the descending order makes the nearest smaller sort come first, so among 1, 2
// and 5 the chapter before 5 is the one with 2.
std::optional<std::int64_t> ChapterDao::getPreviousId(
    std::int64_t bookId, std::int64_t volumeId, std::int64_t sort)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id` FROM `book_chapter` WHERE `bookId` = ?1 AND "
                                                "`volumeId` = ?2 AND `trashedAt` = 0 AND `sort` < ?3 "
                                                "ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, bookId).bind(2, volumeId).bind(3, sort);
    return firstId(statement);
}

std::optional<BookChapterPo> ChapterDao::getChapterTitleSortInEndByBookIdVolumeId(
    std::int64_t bookId, std::int64_t volumeId)
{
    // When several chapters share the largest sort, the one created first is taken.
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `title`, `sort` FROM `book_chapter` WHERE "
                                                "`bookId` = ?1 AND `volumeId` = ?2 AND `trashedAt` = 0 "
                                                "ORDER BY `sort` DESC, `createdAt` ASC LIMIT 1"));
    statement.bind(1, bookId).bind(2, volumeId);
    return idTitleSort(statement);
}

std::optional<BookChapterPo> ChapterDao::getChapterTitleSortInAnchorByBookIdChapterId(
    std::int64_t bookId, std::int64_t chapterId)
{
    // The book is tested along with the id, so a chapter of another book, like a trashed one,
    // gives nullopt.
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `title`, `sort` FROM `book_chapter` WHERE "
                                                "`id` = ?2 AND `bookId` = ?1 AND `trashedAt` = 0 LIMIT 1"));
    statement.bind(1, bookId).bind(2, chapterId);
    return idTitleSort(statement);
}

std::int64_t ChapterDao::getEndSort(std::int64_t bookId, std::int64_t volumeId)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `sort` FROM `book_chapter` WHERE `bookId` = ?1 AND "
                                     "`volumeId` = ?2 AND `trashedAt` = 0 ORDER BY `sort` DESC LIMIT 1"));
    statement.bind(1, bookId).bind(2, volumeId);
    // A volume without live chapters gives 0, the same as one whose last chapter has sort 0.
    return statement.step() ? RowReader(statement).integer(0, "sort") : 0;
}

std::optional<BookChapterPo> ChapterDao::getChapter(std::int64_t id)
{
    // The %1 is filled in by QString::arg, while ?1 stays in the text as the SQLite parameter.
    auto statement = _db.prepare(
        QStringLiteral("SELECT %1 FROM `book_chapter` WHERE `id` = ?1 AND `trashedAt` = 0").arg(allColumns));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return readChapter(RowReader(statement));
}

// The counterpart of getChapter for callers that must also reach trashed chapters; check
// `trashedAt` on the result where that matters.
std::optional<BookChapterPo> ChapterDao::getChapterIgnoreTrashed(std::int64_t id)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT %1 FROM `book_chapter` WHERE `id` = ?1").arg(allColumns));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return readChapter(RowReader(statement));
}

std::optional<QString> ChapterDao::getContentByChapterId(std::int64_t id)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `content` FROM `book_chapter` WHERE `id` = ?1"));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return RowReader(statement).text(0, "content");
}

std::optional<ChapterDetailVo> ChapterDao::getChapterDetail(std::int64_t id)
{
    // Outer joins keep the chapter readable when its book or volume row is gone. The two names
    // follow the twelve chapter columns, at positions 12 and 13.
    auto statement = _db.prepare(QStringLiteral(
        "SELECT c.`id`, c.`bookId`, c.`volumeId`, c.`title`, c.`content`, c.`wordCount`, c.`inputCursor`, "
        "c.`history`, c.`sort`, c.`trashedAt`, c.`createdAt`, c.`updatedAt`, b.`name`, v.`name` "
        "FROM `book_chapter` c LEFT JOIN `book` b ON b.`id` = c.`bookId` "
        "LEFT JOIN `book_volume` v ON v.`id` = c.`volumeId` WHERE c.`id` = ?1 AND c.`trashedAt` = 0"));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    const RowReader row(statement);
    const BookChapterPo chapter = readChapter(row);
    ChapterDetailVo detail;
    detail.id = chapter.id;
    detail.title = chapter.title;
    detail.wordCount = chapter.wordCount;
    detail.bookId = chapter.bookId;
    detail.volumeId = chapter.volumeId;
    detail.content = chapter.content;
    detail.trashedAt = chapter.trashedAt;
    detail.createdAt = chapter.createdAt;
    detail.updatedAt = chapter.updatedAt;
    detail.inputCursor = chapter.inputCursor;
    detail.history = chapter.history;
    detail.sort = chapter.sort;
    detail.bookName = statement.isNull(12) ? QString() : row.text(12, "bookName");
    // A chapter without a volume row gets a fixed display name, whereas a missing book name
    // becomes a null string. Do not treat this text as proof that a volume exists.
    detail.volumeName = statement.isNull(13) ? QStringLiteral("无名卷") : row.text(13, "volumeName");
    return detail;
}

// All or nothing: nullopt when an asked chapter has no row. The result is measured against the
// distinct ids, because an IN list returns a row once however often its id is named: for 5, 5 and
// 7 two rows are enough, and one row means a chapter is missing. An empty request never gives
// nullopt, as no size is below 0.
std::optional<QList<ChapterBodyVo>> ChapterDao::getBodyByChapterIds(const QList<std::int64_t> &ids)
{
    const QList<ChapterBodyVo> bodies = listBodyByChapterIds(ids);
    if (bodies.size() < QSet<std::int64_t>(ids.begin(), ids.end()).size())
        return std::nullopt;
    return bodies;
}

// Missing ids are simply left out and trashed chapters are included. The query sets no order, so
// match the bodies by id and not by their place in `ids`. The ids go in parts because SQLite
// limits the number of parameters of one statement.
QList<ChapterBodyVo> ChapterDao::listBodyByChapterIds(const QList<std::int64_t> &ids)
{
    return sql_kit::sqlInSplit<ChapterBodyVo, std::int64_t>(ids, [this](const QList<std::int64_t> &part) {
        auto statement = _db.prepare(QStringLiteral(
            "SELECT `id`, `title`, `content`, `wordCount` FROM `book_chapter` WHERE `id` IN (%1)")
                                         .arg(sql_kit::inPlaceholders(part.size())));
        // SQLite numbers parameters from 1, so part[0] goes to the first placeholder.
        for (qsizetype i = 0; i < part.size(); ++i)
            statement.bind(int(i + 1), part[i]);
        QList<ChapterBodyVo> found;
        while (statement.step()) {
            const RowReader row(statement);
            ChapterBodyVo body;
            body.id = row.integer(0, "id");
            body.title = row.text(1, "title");
            body.content = row.text(2, "content");
            body.wordCount = row.integer(3, "wordCount");
            found.append(body);
        }
        return found;
    });
}

// Hands each body over as UTF-8 instead of building strings and a list, so only the current row's
// text is held. The views are borrowed: SQLite's column memory goes stale at the next step, so a
// callback that keeps a text must copy it. As in listBodyByChapterIds, missing ids are skipped and
// the order is not defined.
void ChapterDao::readUtf8BodiesByChapterIds(const QList<std::int64_t> &ids,
    const std::function<void(std::int64_t id, QByteArrayView title, QByteArrayView content)> &each)
{
    sql_kit::sqlInSplitNoReturn<std::int64_t>(ids, [this, &each](const QList<std::int64_t> &part) {
        auto statement = _db.prepareCached(
            QStringLiteral("SELECT `id`, `title`, `content` FROM `book_chapter` WHERE `id` IN (%1)")
                .arg(sql_kit::inPlaceholders(part.size())));
        for (qsizetype i = 0; i < part.size(); ++i)
            statement->bind(int(i + 1), part[i]);
        while (statement->step()) {
            const RowReader row(*statement);
            each(row.integer(0, "id"), row.utf8(1, "title"), row.utf8(2, "content"));
        }
    });
}

// The sync columns come last, at positions 6 and 7, so the first six read the same with and
// without them. The outer join keeps chapters that have no `document` row.
QString ChapterDao::contentsQuery(bool withSync)
{
    const QString sync = withSync ? QStringLiteral(", d.`change`, d.`conflict`") : QString();
    const QString join = withSync ? QStringLiteral(" LEFT JOIN `document` d ON d.`id` = c.`id`") : QString();
    return QStringLiteral("SELECT c.`id`, c.`volumeId`, c.`sort`, c.`title`, c.`wordCount`, c.`updatedAt`%1 "
                          "FROM `book_chapter` c%2 WHERE c.`bookId` = ?1 AND c.`trashedAt` = 0 "
                          "ORDER BY c.`sort` ASC, c.`createdAt` ASC")
        .arg(sync, join);
}

// One reader for the three kinds of contents rows, instantiated by the methods below. Passing
// withSync as true makes sense only for ContentsChapterWithSyncVo, since the other kinds never
// look at the extra columns.
template<typename Row>
QList<std::shared_ptr<Row>> ChapterDao::listContents(std::int64_t bookId, bool withSync)
{
    auto statement = _db.prepare(contentsQuery(withSync));
    statement.bind(1, bookId);
    QList<std::shared_ptr<Row>> rows;
    while (statement.step()) {
        const RowReader row(statement);
        auto vo = std::make_shared<Row>();
        vo->id = row.integer(0, "id");
        vo->volumeId = row.integer(1, "volumeId");
        vo->sort = row.integer(2, "sort");
        vo->title = row.text(3, "title");
        vo->wordCount = row.integer(4, "wordCount");
        vo->updatedAt = row.integer(5, "updatedAt");
        // Decided at compile time, so the other row types need not have the sync fields.
        if constexpr (std::is_same_v<Row, ContentsChapterWithSyncVo>) {
            // Tells the reader of the row whether a change or conflict of 0 was looked up or just
            // not asked for.
            vo->syncKnown = withSync;
            if (withSync) {
                // NULL here comes from a chapter without a `document` row, which counts as having
                // no change and no conflict.
                vo->change = row.optionalInteger(6, "change").value_or(0);
                vo->conflict = row.optionalInteger(7, "conflict").value_or(0);
            }
        }
        rows.append(std::move(vo));
    }
    return rows;
}

QList<std::shared_ptr<ContentsChapterVo>> ChapterDao::listAllContentsChapterVos(std::int64_t bookId)
{
    return listContents<ContentsChapterVo>(bookId, false);
}

QList<std::shared_ptr<ContentsChapterSortVo>> ChapterDao::listAllContentsChapterSortVos(std::int64_t bookId)
{
    return listContents<ContentsChapterSortVo>(bookId, false);
}

QList<std::shared_ptr<ContentsChapterWithSyncVo>> ChapterDao::listAllContentsChapterWithSyncVos(
    std::int64_t bookId)
{
    return listContents<ContentsChapterWithSyncVo>(bookId, true);
}

// Same row type as listAllContentsChapterWithSyncVos but without the join: syncKnown stays false,
// and the states can be read separately with listUnsyncedChapterStates.
QList<std::shared_ptr<ContentsChapterWithSyncVo>> ChapterDao::listAllContentsChapterRows(std::int64_t bookId)
{
    return listContents<ContentsChapterWithSyncVo>(bookId, false);
}

// Holds only chapters with a change or a conflict. A live chapter of the book that is absent from
// the hash either has both at 0 or has no `document` row, which matches the zeros listContents
// gives for these cases.
QHash<std::int64_t, ChapterSyncState> ChapterDao::listUnsyncedChapterStates(std::int64_t bookId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT c.`id`, d.`change`, d.`conflict` FROM `book_chapter` c JOIN `document` d "
                       "ON d.`id` = c.`id` WHERE c.`bookId` = ?1 AND c.`trashedAt` = 0 "
                       "AND (d.`change` != 0 OR d.`conflict` != 0)"));
    statement.bind(1, bookId);
    QHash<std::int64_t, ChapterSyncState> states;
    while (statement.step()) {
        const RowReader row(statement);
        states.insert(row.integer(0, "id"), {row.integer(1, "change"), row.integer(2, "conflict")});
    }
    return states;
}

QList<ChapterTrashVo> ChapterDao::listChapterTrashVoByBookId(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT c.`id`, c.`bookId`, c.`title`, c.`wordCount`, c.`content`, c.`trashedAt`, v.`id`, v.`name` "
        "FROM `book_chapter` c LEFT JOIN `book_volume` v ON v.`id` = c.`volumeId` "
        "WHERE c.`bookId` = ?1 AND c.`trashedAt` != 0 ORDER BY c.`trashedAt` DESC"));
    statement.bind(1, bookId);
    QList<ChapterTrashVo> rows;
    while (statement.step()) {
        const RowReader row(statement);
        ChapterTrashVo vo;
        vo.id = row.integer(0, "id");
        vo.bookId = row.integer(1, "bookId");
        vo.title = row.text(2, "title");
        vo.wordCount = row.integer(3, "wordCount");
        vo.content = row.text(4, "content");
        vo.trashedAt = row.integer(5, "trashedAt");
        // The id comes from the joined volume, not from the chapter's own column, so a chapter
        // whose volume row is gone gets 0 and a null name. A volume that is itself trashed still
        // has its row and is reported.
        vo.volumeId = row.optionalInteger(6, "volumeId").value_or(0);
        vo.volumeName = statement.isNull(7) ? QString() : row.text(7, "volumeName");
        rows.append(vo);
    }
    return rows;
}

// Returns live and trashed chapters alike, hence the `trashedAt` field in the result; title,
// content and the rest keep their defaults.
QList<BookChapterPo> ChapterDao::listChapterIdVolumeIdTrashedAt(std::int64_t bookId, std::int64_t volumeId)
{
    auto statement = _db.prepare(QStringLiteral("SELECT `id`, `volumeId`, `trashedAt` FROM `book_chapter` "
                                                "WHERE `bookId` = ?1 AND `volumeId` = ?2"));
    statement.bind(1, bookId).bind(2, volumeId);
    QList<BookChapterPo> chapters;
    while (statement.step()) {
        const RowReader row(statement);
        BookChapterPo chapter;
        chapter.id = row.integer(0, "id");
        chapter.volumeId = row.integer(1, "volumeId");
        chapter.trashedAt = row.integer(2, "trashedAt");
        chapters.append(chapter);
    }
    return chapters;
}

QList<BookChapterPo> ChapterDao::listChapterIdVolumeIdTitleContentByBookId(std::int64_t bookId)
{
    return listLiveChaptersOfBook(bookId, true);
}

QList<BookChapterPo> ChapterDao::listChapterIdVolumeIdByBookId(std::int64_t bookId)
{
    return listLiveChaptersOfBook(bookId, false);
}

// Without text the title and content columns are not even selected, which spares loading the whole
// book when only ids are wanted. Equal sorts are settled by id, so both variants list the chapters
// in the same order.
QList<BookChapterPo> ChapterDao::listLiveChaptersOfBook(std::int64_t bookId, bool withText)
{
    auto statement
        = _db.prepare(QStringLiteral("SELECT `id`, `volumeId`%1 FROM `book_chapter` "
                                     "WHERE `bookId` = ?1 AND `trashedAt` = 0 ORDER BY `sort`, `id`")
                          .arg(withText ? QStringLiteral(", `title`, `content`") : QString()));
    statement.bind(1, bookId);
    QList<BookChapterPo> chapters;
    while (statement.step()) {
        const RowReader row(statement);
        BookChapterPo chapter;
        chapter.id = row.integer(0, "id");
        chapter.volumeId = row.integer(1, "volumeId");
        if (withText) {
            chapter.title = row.text(2, "title");
            chapter.content = row.text(3, "content");
        }
        chapters.append(chapter);
    }
    return chapters;
}

// Trashed chapters count too, so a volume that holds nothing but trashed chapters still gives
// true.
bool ChapterDao::existByVolumeId(std::int64_t bookId, std::int64_t volumeId)
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT 1 FROM `book_chapter` WHERE `bookId` = ?1 AND `volumeId` = ?2 LIMIT 1"));
    statement.bind(1, bookId).bind(2, volumeId);
    return statement.step();
}

// Trashed chapters are included, so trashing the first chapter does not move this time; nullopt
// means that the book has no chapter rows at all.
std::optional<std::int64_t> ChapterDao::getFirstChapterCreatedAt(std::int64_t bookId)
{
    auto statement = _db.prepare(QStringLiteral(
        "SELECT `createdAt` FROM `book_chapter` WHERE `bookId` = ?1 ORDER BY `createdAt` ASC LIMIT 1"));
    statement.bind(1, bookId);
    return optionalTime(statement);
}

std::optional<std::int64_t> ChapterDao::getEarlyChapterCreatedAt()
{
    auto statement = _db.prepare(
        QStringLiteral("SELECT `createdAt` FROM `book_chapter` ORDER BY `createdAt` ASC LIMIT 1"));
    return optionalTime(statement);
}

QList<std::int64_t> ChapterDao::listIdDependVolume(const QList<std::int64_t> &volumeIds)
{
    return dependentIds(_db, QStringLiteral("book_chapter"), QStringLiteral("volumeId"), volumeIds);
}

QList<std::int64_t> ChapterDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_chapter"), QStringLiteral("bookId"), bookIds);
}

// Builds the text for one group of volumes. Parameter numbers mean the same in each variant, so
// searchChapterPage can bind them alike: ?1 book, ?2 keyword, ?5 and ?6 the cursor's sort and id,
// ?7 limit, ?8 the flag for ignoring case, ?9 the text reader. Only ?3 varies: a volume id, or the
// shared sort. The NULL columns of the second form keep the chapter's sort at position 6 in both.
QString ChapterDao::searchQuery(SearchGroup group, bool continues)
{
    // The volume's name and sort come from a join only where the rows' volumes differ: one volume's
    // are the group's own, and a chapter without a volume row has none.
    QString sql = group == SearchGroup::SharedSort
        ? QStringLiteral("SELECT c.`id`, c.`bookId`, c.`volumeId`, c.`title`, v.`name`, v.`sort`, c.`sort` "
                         "FROM `book_chapter` c LEFT JOIN `book_volume` v ON v.`id` = c.`volumeId` AND "
                         "v.`bookId` = c.`bookId` WHERE ")
        : QStringLiteral("SELECT c.`id`, c.`bookId`, c.`volumeId`, c.`title`, NULL, NULL, c.`sort` "
                         "FROM `book_chapter` c WHERE ");
    switch (group) {
    case SearchGroup::NoVolume:
        // Through the book's contents, testing the volume before the text.
        sql += QStringLiteral("c.`bookId` = ?1 AND c.`trashedAt` = 0 AND c.`volumeId` NOT IN "
                              "(SELECT `id` FROM `book_volume` WHERE `bookId` = ?1)");
        break;
    case SearchGroup::StrayVolume:
        // The page found, in the snapshot it reads, that the volume is none of the book's: its range
        // alone, as one volume's.
    case SearchGroup::OneVolume:
        // A range of the volume order index, in the order of the search.
        sql += QStringLiteral("c.`bookId` = ?1 AND c.`volumeId` = ?3 AND c.`trashedAt` = 0");
        break;
    case SearchGroup::SharedSort:
        // Through the volume index ("+" keeps the planner off the book's indexes, which would read
        // every chapter row of the book).
        sql += QStringLiteral("c.`volumeId` IN (SELECT `id` FROM `book_volume` WHERE `bookId` = ?1 "
                              "AND `sort` = ?3) AND +c.`bookId` = ?1 AND +c.`trashedAt` = 0");
        break;
    }
    // Compares sort first and id second, in step with the ORDER BY below. After a cursor at sort
    // 3, id 40, the rows (3, 41) and (4, 1) follow, while (3, 40) itself is not repeated.
    if (continues)
        sql += QStringLiteral(" AND (c.`sort`, c.`id`) > (?5, ?6)");
    // Each hit's text is handed to the reader while the filter has it: the rows are ordered
    // without their texts (sorting would copy every text of the group).
    sql += QStringLiteral(
        " AND contains_text(c.`content`, ?2, ?8, c.`id`, ?9) ORDER BY c.`sort`, c.`id` LIMIT ?7");
    return sql;
}

// Collects a page into a list on top of the callback version. The text of a hit arrives during
// filtering, before its row, so it waits in a hash under the chapter id until the row comes. Where
// SQLite has to sort a group, texts may arrive for hits beyond the limit; they are never taken and
// vanish with the hash.
QList<ChapterSearchRow> ChapterDao::searchChapterPage(const QString &keyword, std::int64_t bookId,
    std::optional<std::int64_t> volumeId, const std::optional<ChapterSearchCursor> &after, int limit)
{
    QHash<std::int64_t, QByteArray> texts;
    QList<ChapterSearchRow> rows;
    searchChapterPage(
        keyword, bookId, volumeId, after, limit,
        [&texts](std::int64_t id, QByteArrayView text, qsizetype) { texts.insert(id, text.toByteArray()); },
        [&rows, &texts](const ChapterSearchRow &row) {
            rows.append(row);
            // `take` on the hash moves the text out, so it is not held twice.
            rows.last().content = texts.take(row.chapterId);
        });
    return rows;
}

// `read` runs inside the SQL filter and `take` once per row of the page, in search order. `read`
// may see more chapters than `take` does, and in another order, so pair them by chapter id. To
// continue, pass the volume sort, chapter sort and id of the last row as `after`.
void ChapterDao::searchChapterPage(const QString &keyword, std::int64_t bookId,
    std::optional<std::int64_t> volumeId, const std::optional<ChapterSearchCursor> &after, int limit,
    const TextReader &read, const std::function<void(const ChapterSearchRow &)> &take)
{
    // The search order is volume sort (no volume row first), chapter sort, id; a chapter's volume row
    // is the book's volume of its `volumeId`. The chapters are read one volume-sort group at a time
    // from the cursor's group on, so a page reads the text of the chapters up to its last hit only,
    // not of the whole book. A group of one volume is a range of the volume order index read in
    // (sort, id) order up to the page's limit; volumes that share a sort go through the volume index.
    // A search within one volume reads that volume's range alone.
    // A search runs page after page with the same few statements: the connection keeps them.
    struct Group
    {
        std::optional<std::int64_t> sort;
        QList<std::int64_t> volumes;
    };
    // One snapshot for the page, instead of a read transaction per statement (inside an open
    // transaction the page reads that one's).
    std::optional<SqliteTransaction> snapshot;
    // SQLite does not nest BEGIN, hence the test. A deferred transaction fixes its view at the
    // first read, here the volume list, so the groups and the chapters read later agree with each
    // other.
    if (!_db.inTransaction())
        snapshot.emplace(_db, SqliteTransaction::Mode::Deferred);
    // The first group, without a sort, stands for chapters that have no volume row. Volumes 10
    // with sort 1, and 11 and 12 with sort 2, then give three groups: none, 1 with [10], and 2
    // with [11, 12].
    QList<Group> groups {Group {}};
    {
        auto volumes = _db.prepareCached(QStringLiteral(
            "SELECT `sort`, `id` FROM `book_volume` WHERE `bookId` = ?1 ORDER BY `sort`, `id`"));
        volumes->bind(1, bookId);
        while (volumes->step()) {
            const std::int64_t sort = volumes->columnInt64(0);
            // Relies on the query's order by sort, which brings equal sorts together. The first
            // volume always opens a group, because an empty optional differs from any number.
            if (groups.last().sort != sort)
                groups.append(Group {sort, {}});
            groups.last().volumes.append(volumes->columnInt64(1));
        }
    }
    // Within one volume only the group that holds it has rows, and they are that volume's alone; a
    // volume that is not one of the book's has its chapters among those without a volume row.
    if (volumeId) {
        // Starts as the group without a volume and keeps that value when the loop finds no match;
        // the search then treats the id as a stray volume.
        QList<Group> own {Group {}};
        for (const Group &group : std::as_const(groups)) {
            if (group.sort && group.volumes.contains(*volumeId)) {
                // Narrowed to the one volume even if others share its sort: 12 out of the group 2
                // with [11, 12] becomes 2 with [12], and so is searched as a single volume.
                own = {Group {group.sort, {*volumeId}}};
                break;
            }
        }
        groups = own;
    }
    // The cursor's group, or the first one after it when its volume has moved meanwhile.
    qsizetype first = 0;
    if (after && after->volumeSort) {
        // Stays past the end when no group has the cursor's sort or a larger one; the loop below
        // then does not run and the page is empty.
        first = groups.size();
        for (qsizetype g = 0; g < groups.size(); ++g) {
            if (groups[g].sort && *groups[g].sort >= *after->volumeSort) {
                first = g;
                break;
            }
        }
    }
    // Literal text, ASCII letters in any case: what LIKE with every wildcard escaped finds.
    const bool caseless = std::any_of(keyword.begin(), keyword.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    // One row for all.
    ChapterSearchRow found;
    int taken = 0;
    // The statements of the page, one per query text, reset between groups.
    std::vector<std::pair<QString, SqliteStatementCache::Lease>> statements;
    for (qsizetype g = first; g < groups.size() && taken < limit; ++g) {
        const Group &group = groups[g];
        // The cursor's position applies only to the very group it came from. If its sort was 2 and
        // the next group present has sort 5, that group is read from its beginning. A cursor
        // without a volume sort continues in the first group, as two empty optionals are equal.
        const bool continues = after && g == first && after->volumeSort == group.sort;
        // Only a volume that is not one of the book's is searched for among the rows of no volume.
        const SearchGroup kind = !group.sort ? (volumeId ? SearchGroup::StrayVolume : SearchGroup::NoVolume)
            : group.volumes.size() == 1      ? SearchGroup::OneVolume
                                             : SearchGroup::SharedSort;
        const QString sql = searchQuery(kind, continues);
        // Most groups of a book usually need the same text, so its statement is reused with new
        // values. Equal texts name the same parameters, and the lines below bind each of them
        // again.
        auto kept = std::find_if(
            statements.begin(), statements.end(), [&sql](const auto &each) { return each.first == sql; });
        if (kept == statements.end())
            kept = statements.emplace(statements.end(), sql, _db.prepareCached(sql));
        else
            kept->second->reset();
        SqliteStatement &statement = *kept->second;
        statement.bind(1, bookId).bind(2, keyword).bind(8, std::int64_t(caseless ? 1 : 0));
        // Passes the address of the caller's callback, not a copy, so `read` has to stay alive
        // while the statement is stepped. The cast is needed because the parameter takes a pointer
        // to non-const.
        statement.bindPointer(9, const_cast<TextReader *>(&read), textReaderType);
        if (kind == SearchGroup::StrayVolume)
            statement.bind(3, *volumeId);
        else if (kind == SearchGroup::OneVolume)
            statement.bind(3, group.volumes.first());
        else if (kind == SearchGroup::SharedSort)
            statement.bind(3, *group.sort);
        if (continues)
            statement.bind(5, after->sort).bind(6, after->chapterId);
        // What is left of the page: with a limit of 20 and 7 rows taken from earlier groups, this
        // group may add 13.
        statement.bind(7, std::int64_t(limit - taken));
        // `found` is shared by all groups, so the previous group's volume must be cleared; the
        // rows of a group without a volume would otherwise carry it.
        found.volumeName.reset();
        found.volumeSort.reset();
        // False only for a single volume, whose name is looked up at its first hit, so a volume
        // without hits costs no lookup. Rows of a shared sort bring their own names, and the other
        // kinds have none.
        bool named = kind != SearchGroup::OneVolume;
        while (statement.step()) {
            const RowReader row(statement);
            found.chapterId = row.integer(0, "chapterId");
            found.bookId = row.integer(1, "bookId");
            found.volumeId = row.integer(2, "volumeId");
            found.title = row.text(3, "title");
            if (kind == SearchGroup::SharedSort) {
                found.volumeName = statement.isNull(4) ? std::nullopt : std::optional(row.text(4, "name"));
                found.volumeSort = row.optionalInteger(5, "volumeSort");
            } else if (!named) {
                // The group's volume, read once for its first hit.
                auto volume
                    = _db.prepareCached(QStringLiteral("SELECT `name` FROM `book_volume` WHERE `id` = ?1"));
                volume->bind(1, group.volumes.first());
                if (volume->step())
                    found.volumeName = RowReader(*volume).text(0, "name");
                found.volumeSort = group.sort;
                named = true;
            }
            found.sort = row.integer(6, "sort");
            // The same object is filled again for the next hit, so the callback must copy what it
            // keeps. Its `content` is not set here; the text went to `read`.
            take(found);
            ++taken;
        }
    }
    // The statements are given up before the commit, because in SQLite a SELECT that is still
    // being read keeps the read transaction open past it.
    statements.clear();
    if (snapshot)
        snapshot->commit();
}
