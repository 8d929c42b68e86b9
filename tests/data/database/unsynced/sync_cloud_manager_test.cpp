/*
 * Checks the list of items waiting for upload that SyncCloudManager builds from the writer
 * database. The tests fill `document` and, where needed, the content table of that kind under the
 * same id, then read the list back, usually as text through lines(), so that order, merging and
 * wording are pinned. Helpers and manager meet in the shared database held by WriterDatabaseUi, so
 * it is opened before each test and closed after it.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/unsynced/sync_cloud_manager.h"
#include "data/database/writer/writer_database_ui.h"
#include "testkit/temp_home.h"

#include <gtest/gtest.h>

namespace {

// The level sets the upload order of the kinds. Types 21, 11, 12, 13, 16, 14 and 15 have levels 1,
// 1, 2, 3, 3, 4 and 5, the order EveryKindInUploadOrder expects; type 15 gets its 5 from the
// default.
int levelOf(int type)
{
    switch (type) {
    case 11:
    case 21:
        return 1;
    case 12:
        return 2;
    case 13:
    case 16:
        return 3;
    case 14:
        return 4;
    default:
        return 5;
    }
}

class SyncCloudManagerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        WriterDatabaseUi::init(home(), 1);
        // Both books exist in every test but have no `document` row, so on their own they give no
        // line.
        exec("INSERT INTO `book` VALUES (1, 0, 0, '长夜', '', '', '', 0, 100, 0, 1), "
             "(2, 0, 0, '山海', '', '', '', 0, 200, 0, 1)");
    }
    void TearDown() override { WriterDatabaseUi::closeAll(); }

    SqliteDatabase &db() { return WriterDatabaseUi::db().database(); }
    void exec(const char *sql) { db().exec(QString::fromUtf8(sql)); }

    // A `change` of 0 means nothing is pending; the tests use positive values and -1 for pending
    // documents and -2 for deleted ones. A `conflict` other than 0 marks a conflicting document.
    void document(qint64 id, int type, qint64 change, qint64 conflict = 0)
    {
        SqliteStatement s = db().prepare(QStringLiteral(
            "INSERT INTO `document` (`id`, `cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, "
            "`changed`, `status`, `pid`) VALUES (?1, ?2, ?3, ?4, '', 0, ?5, ?6, 0, 0, NULL)"));
        s.bind(1, std::int64_t(id))
            .bind(2, QStringLiteral("cid-%1").arg(id))
            .bind(3, type)
            .bind(4, std::int64_t(change))
            .bind(5, std::int64_t(conflict))
            .bind(6, levelOf(type));
        s.exec();
    }
    void volume(qint64 id, qint64 bookId, const char *name)
    {
        document(id, 13, 1);
        db().exec(QStringLiteral("INSERT INTO `book_volume` VALUES (%1, %2, '%3', '', 100, 0)")
                      .arg(id)
                      .arg(bookId)
                      .arg(QString::fromUtf8(name)));
    }
    // A `volumeId` of 0 puts the chapter outside any volume, and its line then shows the book
    // alone.
    void chapter(
        qint64 id, qint64 bookId, qint64 volumeId, const char *title, qint64 change, qint64 conflict = 0)
    {
        document(id, 14, change, conflict);
        db().exec(QStringLiteral(
            "INSERT INTO `book_chapter` VALUES (%1, %2, %3, '%4', '', 0, -1, '', 100, 0, 1, 1)")
                      .arg(id)
                      .arg(bookId)
                      .arg(volumeId)
                      .arg(QString::fromUtf8(title)));
    }

    // Conflict and type are left out of the text, so a test that cares about them has to read the
    // items. Name and detail go into one arg() call, so a percent sign in the name is not taken
    // for a placeholder.
    QStringList lines()
    {
        QStringList result;
        for (const SyncCloudItemVo &item : SyncCloudManager().getUnSyncList())
            result << QStringLiteral("%1|%2|%3").arg(item.id).arg(item.name, item.detail);
        return result;
    }
};

} // namespace

TEST_F(SyncCloudManagerTest, NothingPendingGivesAnEmptyList)
{
    document(1, 14, 0);
    EXPECT_TRUE(lines().isEmpty());
}

// Both records fold into one line with id 0, whether their change is -1 or 3.
TEST_F(SyncCloudManagerTest, OnlyAWriteRecord)
{
    document(9, 21, -1);
    document(10, 21, 3);
    EXPECT_EQ(lines(), QStringList {"0|码字信息|码字字数与时长数据　　待上传"});
}

// Three volumes in two books give two lines. Their order is left open here, so each title is
// looked up by itself.
TEST_F(SyncCloudManagerTest, PendingVolumesGiveOneLinePerBook)
{
    volume(11, 1, "第一卷");
    volume(12, 1, "第二卷");
    volume(13, 2, "上卷");
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got.filter("《长夜》　　待上传").size() == 1) << got.join('\n').toStdString();
    EXPECT_TRUE(got.filter("《山海》　　待上传").size() == 1) << got.join('\n').toStdString();
}

TEST_F(SyncCloudManagerTest, ConflictingChaptersComeFirstAndChaptersShowTheirVolume)
{
    volume(20, 1, "第一卷");
    // The volume is no longer pending and gives no line, but it still lends its name to chapter
    // 32.
    exec("UPDATE `document` SET `change` = 0 WHERE `id` = 20");
    chapter(31, 1, 0, "新章", -1);
    chapter(32, 1, 20, "冲突章", 4, 8);
    document(40, 11, 1);
    EXPECT_EQ(lines(),
        (QStringList {
            "32|冲突章|《长夜》　　第一卷", "0|分组信息|书架基础数据　　待上传", "31|新章|《长夜》"}));
    const QList<SyncCloudItemVo> items = SyncCloudManager().getUnSyncList();
    EXPECT_EQ(items.first().conflict, 8);
    EXPECT_EQ(items.first().type, 14);
}

// The conflicting chapter leads although its level is 4; the rest follow by level. The element's
// name is cut at the full-width comma, so only its first part is shown.
TEST_F(SyncCloudManagerTest, EveryKindInUploadOrder)
{
    document(1, 11, 1);
    document(2, 12, 1);
    volume(3, 2, "卷");
    chapter(4, 2, 0, "冲突", 1, 1);
    chapter(5, 2, 0, "平常", 1);
    document(6, 15, -1);
    exec("INSERT INTO `book_outline` VALUES (6, 2, 0, 0, 0, '大纲甲', '', 0, 1, 1)");
    document(7, 16, 2);
    exec("INSERT INTO `book_element` VALUES (7, 1, 1, 0, '', '林风，小风', '', '', '', '', '', '', 1, 1)");
    document(8, 21, 1);
    EXPECT_EQ(lines(),
        (QStringList {"4|冲突|《山海》", "0|码字信息|码字字数与时长数据　　待上传",
            "0|分组信息|书架基础数据　　待上传", "0|书籍信息|书架基础数据　　待上传",
            "3|分卷信息|《山海》　　待上传", "7|林风|《长夜》　　待上传", "5|平常|《山海》",
            "6|大纲甲|《山海》　　待上传"}));
}

// Deleted documents need no content rows: each kind gives a fixed line with id 0. The element line
// precedes the chapter line because level 3 comes before 4, although its document id is higher.
TEST_F(SyncCloudManagerTest, OnlyDeletedDocumentsShowTheFixedLines)
{
    document(1, 13, -2);
    document(2, 14, -2);
    document(3, 15, -2);
    document(4, 16, -2);
    EXPECT_EQ(lines(),
        (QStringList {"0|分卷状态|分卷已删除", "0|要素状态|要素已删除", "0|章节状态|章节已删除",
            "0|大纲状态|大纲已删除"}));
}

TEST_F(SyncCloudManagerTest, MissingRowsStillGiveALine)
{
    document(5, 14, 1); // a chapter document without its row
    EXPECT_EQ(lines(), QStringList {"5||《》"});
}
