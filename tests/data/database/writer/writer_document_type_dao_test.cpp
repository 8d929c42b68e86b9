#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/writer/sql_kit.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_type_dao.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QDate>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

ColumnMap chapter(qint64 id, qint64 bookId, qint64 volumeId = 0)
{
    return ColumnMap {{"id", id}, {"bookId", bookId}, {"volumeId", volumeId}, {"title", "第一章"},
        {"content", "正文"}, {"wordCount", 2}, {"inputCursor", -1}, {"history", "h/1.bin"}, {"sort", 100},
        {"trashedAt", 0}, {"createdAt", 5}, {"updatedAt", 6}};
}

ColumnMap record(qint64 id, qint64 day, int archive = 0)
{
    return ColumnMap {
        {"id", id}, {"day", day}, {"deviceId", QString(32, 'd')}, {"words", "w.txt"}, {"archive", archive}};
}

} // namespace

class WriterDocumentTypeDaoTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        _db = std::make_unique<WriterDatabaseUi>(home(), 1);
    }
    WriterDocumentTypeDao &dao() { return _db->writerTypeDao(); }
    int scalar(const QString &sql)
    {
        auto s = _db->database().prepare(sql);
        return s.step() ? s.columnInt(0) : -1;
    }
    std::unique_ptr<WriterDatabaseUi> _db;
};

TEST_F(WriterDocumentTypeDaoTest, AddRollsBackWholeOnAnExistingId)
{
    dao().addBookGroupList({ColumnMap {{"id", 1}, {"name", "a"}, {"sort", 100}}});
    EXPECT_THROW(dao().addBookGroupList({ColumnMap {{"id", 2}, {"name", "b"}, {"sort", 200}},
                     ColumnMap {{"id", 1}, {"name", "c"}, {"sort", 300}}}),
        SqliteException);
    EXPECT_EQ(scalar("SELECT count(*) FROM `book_group`"), 1);
    EXPECT_THROW(dao().addBookGroupList({ColumnMap {{"id", 3}, {"name", "b"}}}), SqliteException);
    EXPECT_EQ(scalar("SELECT count(*) FROM `book_group`"), 1);
}

TEST_F(WriterDocumentTypeDaoTest, SetChangesOnlyTheGivenColumns)
{
    dao().addChapterList({chapter(1, 10)});
    dao().setChapterList({ColumnMap {{"id", 1}, {"sort", 700}}, ColumnMap {{"id", 99}, {"sort", 1}}});
    const auto rows = dao().listByChapterIdList({1});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].sort, 700);
    EXPECT_EQ(rows[0].title, "第一章");
    EXPECT_EQ(rows[0].history.path, "h/1.bin");
    EXPECT_EQ(rows[0].inputCursor, -1);
}

// A batch whose rows change their columns part way: each row is written with its own columns, and a
// bad column in a later row refuses the whole batch: none of its rows stays written.
TEST_F(WriterDocumentTypeDaoTest, BatchRowsWithChangingColumns)
{
    dao().addChapterList({chapter(1, 10), chapter(2, 10), chapter(3, 10)});
    struct Case
    {
        const char *name;
        QList<ColumnMap> rows;
        bool refused;
    };
    const QList<Case> cases {
        {"sort, then title, then sort again",
            {ColumnMap {{"id", 1}, {"sort", 701}}, ColumnMap {{"id", 2}, {"title", QString("第二章")}},
                ColumnMap {{"id", 3}, {"sort", 703}}},
            false},
        {"same columns in another order",
            {ColumnMap {{"id", 1}, {"sort", 801}}, ColumnMap {{"sort", 802}, {"id", 2}}}, false},
        {"the id between two columns", {ColumnMap {{"sort", 601}, {"id", 3}, {"title", QString("第三章")}}},
            false},
        {"nothing but the id", {ColumnMap {{"id", 2}}}, false},
        {"unknown column in the last row",
            {ColumnMap {{"id", 1}, {"sort", 901}}, ColumnMap {{"id", 2}, {"sort", 902}},
                ColumnMap {{"id", 3}, {"sort = 0, `title`", 903}}},
            true},
        {"the last row without its id", {ColumnMap {{"id", 1}, {"sort", 911}}, ColumnMap {{"sort", 912}}},
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = dao().listByChapterIdList({1, 2, 3});
        if (c.refused) {
            EXPECT_THROW(dao().setChapterList(c.rows), AppException);
            const auto after = dao().listByChapterIdList({1, 2, 3});
            ASSERT_EQ(after.size(), before.size());
            for (qsizetype i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i].sort, before[i].sort);
                EXPECT_EQ(after[i].title, before[i].title);
            }
            continue;
        }
        dao().setChapterList(c.rows);
        for (const ColumnMap &row : c.rows) {
            const auto found = dao().listByChapterIdList({row.value("id").toLongLong()});
            ASSERT_EQ(found.size(), 1);
            const auto &old = *std::find_if(
                before.begin(), before.end(), [&found](const auto &po) { return po.id == found[0].id; });
            EXPECT_EQ(found[0].sort, row.contains("sort") ? row.value("sort").toLongLong() : old.sort);
            EXPECT_EQ(found[0].title, row.contains("title") ? row.value("title").toString() : old.title);
        }
    }
}

// Rows made one at a time as they are written: each row is asked for only once the one before it is
// in the table, and a row refused part way (by its columns, its missing id or the table's
// constraints) rolls back the rows written before it.
TEST_F(WriterDocumentTypeDaoTest, RowsMadeOneAtATime)
{
    dao().addChapterList({chapter(1, 10), chapter(2, 10), chapter(3, 10)});
    struct Case
    {
        const char *name;
        bool add;
        QList<ColumnMap> rows;
        // Empty: written; else the failure's kind.
        const char *refused;
    };
    const QList<Case> cases {
        {"set, columns changing part way", false,
            {ColumnMap {{"id", 1}, {"sort", 701}}, ColumnMap {{"id", 2}, {"title", QString("第二章")}},
                ColumnMap {{"id", 3}, {"sort", 703}}},
            ""},
        {"add", true, {chapter(4, 10), chapter(5, 11)}, ""},
        {"set, unknown column in the last row", false,
            {ColumnMap {{"id", 1}, {"sort", 901}}, ColumnMap {{"id", 2}, {"sort = 0, `title`", 902}}}, "app"},
        {"set, the last row without its id", false,
            {ColumnMap {{"id", 1}, {"sort", 901}}, ColumnMap {{"sort", 902}}}, "app"},
        {"set, the last row breaks a constraint", false,
            {ColumnMap {{"id", 1}, {"sort", 901}}, ColumnMap {{"id", 2}, {"title", QVariant()}}}, "sqlite"},
        {"add, the last row's id exists", true, {chapter(6, 10), chapter(1, 10)}, "sqlite"},
    };
    const QString state = QStringLiteral(
        "SELECT group_concat(`id` || ':' || `sort` || ':' || `title`, ',') FROM `book_chapter`");
    const auto read = [this, &state] {
        auto statement = _db->database().prepare(state);
        return statement.step() ? statement.columnText(0) : QString();
    };
    const auto inTable = [this](const ColumnMap &row) {
        const auto found = dao().listByChapterIdList({row.value("id").toLongLong()});
        return found.size() == 1 && (!row.contains("sort") || found[0].sort == row.value("sort").toLongLong())
            && (!row.contains("title") || found[0].title == row.value("title").toString());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = read();
        qsizetype made = 0;
        bool previousWritten = true;
        const WriterDocumentTypeDao::NextRow next = [&]() -> std::optional<ColumnMap> {
            // The row made last is in the table before the next one is made.
            if (made > 0)
                previousWritten = previousWritten && inTable(c.rows[made - 1]);
            if (made == c.rows.size())
                return std::nullopt;
            return c.rows[made++];
        };
        const auto write = [&] {
            if (c.add)
                dao().addRows("book_chapter", next);
            else
                dao().setRows("book_chapter", next);
        };
        if (QLatin1String(c.refused) == QLatin1String("app")) {
            EXPECT_THROW(write(), AppException);
        } else if (QLatin1String(c.refused) == QLatin1String("sqlite")) {
            EXPECT_THROW(write(), SqliteException);
        } else {
            write();
            EXPECT_TRUE(previousWritten);
            EXPECT_EQ(made, c.rows.size());
            for (const ColumnMap &row : c.rows)
                EXPECT_TRUE(inTable(row)) << row.value("id").toLongLong();
            continue;
        }
        // The first row went in before the last was refused, and went out with it.
        EXPECT_EQ(made, c.rows.size());
        EXPECT_TRUE(previousWritten);
        EXPECT_EQ(read(), before);
    }
}

TEST_F(WriterDocumentTypeDaoTest, UnknownTableOrColumnIsRefusedBeforeSql)
{
    EXPECT_THROW(dao().addList("book; DROP TABLE `document`", {ColumnMap {{"id", 1}}}), AppException);
    EXPECT_THROW(dao().setVolumeList({ColumnMap {{"id", 1}, {"sort = 1, `name`", 2}}}), AppException);
    EXPECT_THROW(dao().deleteByIds("document", {1}), AppException);
    EXPECT_TRUE(_db->database().tableExists("document"));
}

TEST_F(WriterDocumentTypeDaoTest, ListsReturnFoundRowsAndReadEveryTable)
{
    dao().addChapterList({chapter(1, 10), chapter(2, 10, 5)});
    EXPECT_EQ(dao().listByChapterIdList({1, 3, 2}).size(), 2);

    dao().addElementList({ColumnMap {{"id", 4}, {"bookId", 10}, {"type", 1}, {"sort", 0}, {"icon", ""},
        {"name", "张三，小张"}, {"intro", ""}, {"group", "主角"}, {"label", ""}, {"relate", ""}, {"page", ""},
        {"data", ""}, {"createdAt", 1}, {"updatedAt", 0}}});
    dao().setElementList({ColumnMap {{"id", 4}, {"group", "配角"}}});
    EXPECT_EQ(dao().listByElementIdList({4}).value(0).group, "配角");

    dao().addOutlineList({ColumnMap {{"id", 6}, {"bookId", 10}, {"bindId", 0}, {"type", 1}, {"sort", 0},
        {"title", "纲"}, {"content", ""}, {"wordCount", 3}, {"createdAt", 1}, {"updatedAt", 0}}});
    EXPECT_EQ(dao().listByOutlineIdList({6}).value(0).wordCount, 3);

    dao().addVolumeList({ColumnMap {
        {"id", 5}, {"bookId", 10}, {"name", "卷"}, {"intro", ""}, {"sort", 1}, {"trashedAt", 0}}});
    EXPECT_EQ(dao().listByVolumeIdList({5}).value(0).name, "卷");

    dao().addWriteRecordList({record(8, 86400)}, true);
    const auto records = dao().listByWriteRecordIdList({8});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].words.path, "w.txt");
    EXPECT_EQ(records[0].deviceId.size(), 32);
}

// An outline's empty word count reads as 0; any other empty column fails the read.
TEST_F(WriterDocumentTypeDaoTest, EmptyColumnsFailTheReadExceptOutlineWordCount)
{
    _db->database().exec("CREATE TABLE `tmp` AS SELECT * FROM `book_outline`");
    _db->database().exec("DROP TABLE `book_outline`");
    _db->database().exec(
        "CREATE TABLE `book_outline` (`id` INTEGER NOT NULL, `bookId` INTEGER, `bindId` INTEGER, "
        "`type` INTEGER, `sort` INTEGER, `title` TEXT, `content` TEXT, `wordCount` INTEGER, "
        "`createdAt` INTEGER, `updatedAt` INTEGER, PRIMARY KEY (`id`))");
    _db->database().exec("INSERT INTO `book_outline` VALUES (1, 10, 0, 1, 0, 't', '', NULL, 1, 0)");
    EXPECT_EQ(dao().listByOutlineIdList({1}).value(0).wordCount, 0);
    _db->database().exec("UPDATE `book_outline` SET `title` = NULL");
    EXPECT_THROW(dao().listByOutlineIdList({1}), AppException);
}

TEST_F(WriterDocumentTypeDaoTest, DeletingABookLeavesItsChildren)
{
    dao().addBookList(
        {ColumnMap {{"id", 10}, {"groupId", 0}, {"writeChapterId", 0}, {"name", "书"}, {"cover", ""},
            {"intro", ""}, {"quickInput", ""}, {"fee", 0}, {"sort", 0}, {"trashedAt", 0}, {"createdAt", 1}}});
    dao().addChapterList({chapter(1, 10)});
    dao().delByBookIdList({10});
    EXPECT_TRUE(dao().listByBookIdList({10}).isEmpty());
    EXPECT_EQ(dao().listByChapterIdList({1}).size(), 1);
}

TEST_F(WriterDocumentTypeDaoTest, ListAndDeleteOverMoreThan999Ids)
{
    QList<ColumnMap> maps;
    QList<std::int64_t> ids;
    for (int i = 1; i <= 2100; ++i) {
        maps.append(ColumnMap {{"id", i}, {"name", "g"}, {"sort", i}});
        ids.append(i);
    }
    dao().addBookGroupList(maps);
    EXPECT_EQ(dao().listByBookGroupIdList(ids).size(), 2100);
    dao().delByBookGroupIdList(ids.mid(0, 2000));
    EXPECT_EQ(scalar("SELECT count(*) FROM `book_group`"), 100);
}

TEST_F(WriterDocumentTypeDaoTest, ArchiveResetTouchesOnlyPastDaysOfLocalChanges)
{
    const qint64 today = WriterDocumentTypeDao::dayKey(QDate::currentDate());
    const qint64 yesterday = today - 86400;
    dao().addWriteRecordList(
        {record(1, yesterday, 1), record(2, today, 1), record(3, yesterday - 86400, 1)}, true);
    EXPECT_EQ(scalar("SELECT count(*) FROM `write_record` WHERE `archive` = 1"), 3);

    dao().setWriteRecordList({ColumnMap {{"id", 1}, {"words", "x"}}}, false); // no day: nothing reset
    EXPECT_EQ(scalar("SELECT count(*) FROM `write_record` WHERE `archive` = 1"), 3);

    dao().addWriteRecordList({record(4, yesterday), record(5, today)}, true);
    EXPECT_EQ(scalar("SELECT count(*) FROM `write_record` WHERE `archive` = 1"), 3);

    dao().addWriteRecordList({record(6, yesterday), record(7, today)}, false);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 1"), 0);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 2"), 1);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 3"), 1);
}

TEST(DayKeyTest, LocalDateReadAsUtcMidnight)
{
    EXPECT_EQ(WriterDocumentTypeDao::dayKey(QDate(1970, 1, 2)), 86400);
    EXPECT_EQ(WriterDocumentTypeDao::dayKey(QDate(2024, 3, 3)), 1709424000);
}

TEST(SqlKitTest, SplitsIdListsAt999)
{
    const std::pair<int, QList<qsizetype>> cases[]
        = {{0, {0}}, {1, {1}}, {999, {999}}, {1000, {999, 1}}, {1999, {999, 999, 1}}, {2000, {999, 999, 2}}};
    for (const auto &[count, sizes] : cases) {
        QList<int> ids;
        for (int i = 0; i < count; ++i)
            ids.append(i);
        QList<qsizetype> seen;
        const auto joined = sql_kit::sqlInSplit<int, int>(ids, [&seen](const QList<int> &part) {
            seen.append(part.size());
            return part;
        });
        EXPECT_EQ(seen, sizes) << count;
        EXPECT_EQ(joined, ids);
    }
    EXPECT_EQ(sql_kit::inPlaceholders(3), "?1,?2,?3");
}

TEST(SqlKitTest, FailingSublistKeepsEarlierEffects)
{
    QList<int> ids;
    for (int i = 0; i < 2000; ++i)
        ids.append(i);
    int done = 0;
    EXPECT_THROW(sql_kit::sqlInSplitNoReturn<int>(ids,
                     [&done](const QList<int> &part) {
                         if (done == 2)
                             throw AppException("第三段失败");
                         done += 1;
                     }),
        AppException);
    EXPECT_EQ(done, 2);
}
