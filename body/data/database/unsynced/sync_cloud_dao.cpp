/*
 * Reads the `document` table for rows that still wait for upload and turns them into display
 * lines. getUnSyncList() tells which types have anything pending; the other queries then list one
 * type each, taking titles from that type's own table and from `book`. They use LEFT JOIN, so a
 * document whose entity row is gone still gives a line, with empty names.
 */
#include "data/database/unsynced/sync_cloud_dao.h"

#include "data/database/sqlite/sqlite_database.h"

namespace {

// Narrower than the `change` != 0 of getUnSyncList(): a row with `change` = -2 is counted there
// but listed by none of the queries below. A type can therefore be pending while its list is
// empty.
const QString waiting = QStringLiteral("(d.`change` > 0 OR d.`change` = -1)");
const QString gap = QStringLiteral("　　"); // two ideographic spaces

QString text(SqliteStatement &s, int column)
{
    return s.isNull(column) ? QString() : s.columnText(column);
}

QString bookTitle(const QString &bookName)
{
    return QStringLiteral("《") + bookName + QStringLiteral("》");
}

// The text before the first "，" of an element's names.
QString singleName(const QString &names)
{
    const qsizetype comma = names.indexOf(QStringLiteral("，"));
    return comma < 0 ? names : names.left(comma);
}

} // namespace

SyncCloudDao::SyncCloudDao(SqliteDatabase &db)
    : _db(db)
{ }

QList<SyncCloudDao::PendingType> SyncCloudDao::getUnSyncList()
{
    // A type ranks by its lowest level: with documents at levels 5 and 2 it sorts as 2. The type
    // number breaks ties, which keeps the order stable.
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT `type`, count(*) FROM `document` WHERE `change` != 0 "
                                     "GROUP BY `type` ORDER BY min(`level`) ASC, `type` ASC"));
    QList<PendingType> result;
    while (s.step())
        result.append({s.columnInt(0), s.columnInt64(1)});
    return result;
}

QList<SyncCloudItemVo> SyncCloudDao::volumeUnSyncList()
{
    // Grouping by book gives one line per book, however many of its volumes wait: three volumes of
    // one book make one line. The id comes from a single row of the group, and SQLite does not
    // promise which. Volumes without a `book_volume` row share the NULL group.
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT d.`id`, d.`change`, v.`name`, b.`name` AS bookName "
                                     "FROM `document` d LEFT JOIN `book_volume` v ON v.`id` = d.`id` "
                                     "LEFT JOIN `book` b ON b.`id` = v.`bookId` WHERE d.`type` = 13 "
                                     "AND %1 GROUP BY v.`bookId`")
                          .arg(waiting));
    QList<SyncCloudItemVo> result;
    while (s.step()) {
        result.append({13, s.columnInt64(0), QStringLiteral("分卷信息"),
            bookTitle(text(s, 3)) + gap + QStringLiteral("待上传")});
    }
    return result;
}

QList<SyncCloudItemVo> SyncCloudDao::chapterUnSyncList()
{
    // The descending `conflict` order matters to SyncCloudManager, which stops looking for
    // conflicts at the first chapter whose mask is below 1.
    SqliteStatement s = _db.prepare(QStringLiteral(
        "SELECT d.`id`, d.`change`, d.`conflict`, c.`title`, b.`name` AS bookName, "
        "v.`name` AS volumeName FROM `document` d LEFT JOIN `book_chapter` c ON c.`id` = d.`id` "
        "LEFT JOIN `book` b ON b.`id` = c.`bookId` LEFT JOIN `book_volume` v ON v.`id` = c.`volumeId` "
        "WHERE d.`type` = 14 AND %1 ORDER BY d.`conflict` DESC")
                                        .arg(waiting));
    QList<SyncCloudItemVo> result;
    while (s.step()) {
        QString detail = bookTitle(text(s, 4));
        // Without a volume row the gap is left out too, so the detail is the book title alone.
        if (!s.isNull(5))
            detail += gap + s.columnText(5);
        result.append({14, s.columnInt64(0), text(s, 3), detail, s.columnInt64(2)});
    }
    return result;
}

QList<SyncCloudItemVo> SyncCloudDao::outlineUnSyncList()
{
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT d.`id`, o.`title`, b.`name` AS bookName FROM `document` d "
                                     "LEFT JOIN `book_outline` o ON o.`id` = d.`id` LEFT JOIN `book` b "
                                     "ON b.`id` = o.`bookId` WHERE d.`type` = 15 AND %1 "
                                     "ORDER BY o.`bookId`")
                          .arg(waiting));
    QList<SyncCloudItemVo> result;
    while (s.step())
        result.append(
            {15, s.columnInt64(0), text(s, 1), bookTitle(text(s, 2)) + gap + QStringLiteral("待上传")});
    return result;
}

QList<SyncCloudItemVo> SyncCloudDao::elementUnSyncList()
{
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT d.`id`, e.`name`, b.`name` AS bookName FROM `document` d "
                                     "LEFT JOIN `book_element` e ON e.`id` = d.`id` LEFT JOIN `book` b "
                                     "ON b.`id` = e.`bookId` WHERE d.`type` = 16 AND %1 "
                                     "ORDER BY e.`bookId`")
                          .arg(waiting));
    QList<SyncCloudItemVo> result;
    while (s.step()) {
        // An element can carry several names in one field; "甲，乙" is shown as "甲".
        result.append({16, s.columnInt64(0), singleName(text(s, 1)),
            bookTitle(text(s, 2)) + gap + QStringLiteral("待上传")});
    }
    return result;
}
