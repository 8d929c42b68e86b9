#include "data/database/sqlite/sqlite_exception.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_document_type_dao.h"
#include "data/database/writer/writer_migrations.h"
#include "data/database/writer/writer_schema.h"
#include "entity/sync/document/column_map.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "util/app_exception.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

class RecordingWriterEffects : public WriterMigrationEffects
{
public:
    void scheduleSizeRecount(int delayMs) override { recount.append(delayMs); }
    void scheduleWordsRepair(int delayMs) override { repair.append(delayMs); }
    QList<int> recount;
    QList<int> repair;
};

QVariant scalar(SqliteDatabase &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.columnValue(0) : QVariant();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class WriterDatabaseTest : public TempHomeTest
{
protected:
    QString file(int uid = 7) { return WriterDatabaseUi::pathFor(home(), uid); }
    void makeFixture(int version, bool withRows = true)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        writer_fixture::build(file(), version, withRows);
    }
};

TEST_F(WriterDatabaseTest, FreshFileHasTheWholeSchemaAtTheCurrentVersion)
{
    WriterDatabaseUi db(home(), 7);
    EXPECT_EQ(db.dbPath(), QDir(home()).filePath("db/writer_database_7.db"));
    EXPECT_EQ(db.database().userVersion(), WriterSchema::version);
    EXPECT_EQ(db.database().tableNames(), sorted(WriterSchema::tables()));
    EXPECT_EQ(db.database().indexNames(), sorted(WriterSchema::indexes()));
    for (const QString &table : WriterSchema::tables())
        EXPECT_EQ(db.database().columnNames(table), WriterSchema::columnsOf(table)) << table.toStdString();
    EXPECT_EQ(scalar(db.database(), "PRAGMA foreign_keys").toInt(), 1);
    EXPECT_EQ(db.database().journalMode(), "wal");
}

TEST_F(WriterDatabaseTest, ReopeningRunsNoStepAndDuplicateCidIsRefused)
{
    {
        WriterDatabaseUi db(home(), 7);
        db.database().exec(
            "INSERT INTO `document` (`cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, "
            "`changed`, `status`) VALUES ('a', 11, -1, '', 0, 0, 1, 0, 0)");
        EXPECT_THROW(
            db.database().exec("INSERT INTO `document` (`cid`, `type`, `change`, `chain`, `size`, "
                               "`conflict`, `level`, `changed`, `status`) VALUES ('a', 12, -1, '', 0, 0, "
                               "1, 0, 0)"),
            SqliteException);
    }
    QList<WriterMigrationStep> failing {{WriterSchema::version - 1, WriterSchema::version,
        [](SqliteDatabase &, WriterMigrationEffects *) { throw AppException("step ran"); }}};
    WriterDatabaseUi again(file(), 7, failing, nullptr);
    EXPECT_EQ(again.writerBasicDao().count(), 1);
}

TEST_F(WriterDatabaseTest, NewerFileIsSetBackToTheCurrentVersionWithoutSteps)
{
    {
        WriterDatabaseUi db(home(), 7);
        db.database().setUserVersion(WriterSchema::version + 1);
    }
    storage().setFolders(path(QStringLiteral("data")), path(QStringLiteral("cache")), std::nullopt);
    WriterDatabaseUi db(home(), 7);
    EXPECT_EQ(db.database().userVersion(), WriterSchema::version);
    EXPECT_EQ(db.writerBasicDao().count(), 0); // the rows of the newer file are kept, not recreated
    // A file from a newer program is worth a line in the log for whoever reads it later.
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        text.contains(QString::number(WriterSchema::version + 1)) && text.contains(db.database().path()))
        << text.toStdString();
}

// The log line names the file as it is, also when its folder's name holds "%2" or "%3".
TEST_F(WriterDatabaseTest, NewerFileLogNamesAFolderWithPercentSignsAsItIs)
{
    const QString folder = path(QStringLiteral("100%2 %3 data"));
    {
        WriterDatabaseUi db(folder, 7);
        db.database().setUserVersion(WriterSchema::version + 1);
    }
    storage().setFolders(path(QStringLiteral("data")), path(QStringLiteral("cache")), std::nullopt);
    WriterDatabaseUi db(folder, 7);
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(db.database().path()
        + QStringLiteral(" has version %1, newer than this program's %2")
              .arg(WriterSchema::version + 1)
              .arg(WriterSchema::version)))
        << text.toStdString();
}

// Every old version upgrades to the same tables, columns and indexes as a fresh file, with the
// values each step gives to the rows it touches.
TEST_F(WriterDatabaseTest, EveryOldVersionUpgradesToTheCurrentSchema)
{
    for (int version = 1; version < WriterSchema::version; ++version) {
        SCOPED_TRACE(version);
        QFile::remove(file());
        makeFixture(version);
        RecordingWriterEffects effects;
        WriterDatabaseUi db(home(), 7, &effects);
        auto &sql = db.database();
        EXPECT_EQ(sql.userVersion(), WriterSchema::version);
        EXPECT_EQ(sql.tableNames(), sorted(WriterSchema::tables()));
        EXPECT_EQ(sql.indexNames(), sorted(WriterSchema::indexes()));
        for (const QString &table : WriterSchema::tables())
            EXPECT_EQ(sorted(sql.columnNames(table)), sorted(WriterSchema::columnsOf(table)))
                << table.toStdString();

        EXPECT_EQ(scalar(sql, "SELECT `quickInput` FROM `book` WHERE `id` = 10").toString(),
            version >= 2 ? "a;b" : "");
        EXPECT_EQ(scalar(sql, "SELECT `createdAt` FROM `book` WHERE `id` = 10").toLongLong(),
            version >= 8 ? 555 : 1);
        EXPECT_EQ(
            scalar(sql, "SELECT `inputCursor` FROM `book_chapter`").toLongLong(), version >= 2 ? 3 : -1);
        EXPECT_EQ(
            scalar(sql, "SELECT `history` FROM `book_chapter`").toString(), version >= 4 ? "h.bin" : "");
        EXPECT_EQ(scalar(sql, "SELECT `chain` FROM `document` WHERE `id` = 1").toString(),
            version >= 3 ? "1:-1" : "");
        EXPECT_EQ(
            scalar(sql, "SELECT `size` FROM `document` WHERE `id` = 1").toLongLong(), version >= 9 ? 77 : 0);
        EXPECT_EQ(scalar(sql, "SELECT count(*) FROM `document` WHERE `pid` IS NOT NULL").toInt(), 0);
        EXPECT_EQ(scalar(sql, "SELECT `level` FROM `document` WHERE `id` = 2").toInt(), 5);
        EXPECT_EQ(scalar(sql, "SELECT `level` FROM `document` WHERE `id` = 1").toInt(), 4);
        if (version >= 6) {
            EXPECT_EQ(scalar(sql,
                          "SELECT `bindId` || ',' || `sort` || ',' || `wordCount` || ',' || `createdAt` || "
                          "',' || `updatedAt` FROM `book_outline`")
                          .toString(),
                "0,0,0,1,0");
        }
        EXPECT_EQ(effects.recount, version <= 8 ? QList<int> {5000} : QList<int> {});
        EXPECT_EQ(effects.repair, version <= 9 ? QList<int> {2000} : QList<int> {});
    }
}

TEST_F(WriterDatabaseTest, DeletedDocumentsLoseTheirConflictFromVersion5)
{
    makeFixture(5);
    WriterDatabaseUi db(home(), 7);
    EXPECT_EQ(scalar(db.database(), "SELECT `conflict` FROM `document` WHERE `id` = 3").toInt(), 0);
    EXPECT_EQ(scalar(db.database(), "SELECT `conflict` FROM `document` WHERE `id` = 1").toInt(), 2);
}

TEST_F(WriterDatabaseTest, FailingUnguardedStepLeavesTheFileUntouched)
{
    makeFixture(2);
    {
        SqliteDatabase raw(file());
        raw.exec("DROP INDEX `document_unique_sid`");
    }
    EXPECT_THROW(WriterDatabaseUi(home(), 7), SqliteException);
    SqliteDatabase raw(file());
    EXPECT_EQ(raw.userVersion(), 2);
    EXPECT_FALSE(raw.columnNames("document").contains("chain"));
    EXPECT_TRUE(raw.columnNames("book").contains("quickInput"));
}

// Some errors (a full disk, an I/O error, an interrupt) make SQLite roll back the whole upgrade; a
// guard must not go on in autocommit and leave the file at the new version with only the later
// steps applied. The interrupt stands in for them here.
TEST_F(WriterDatabaseTest, RolledBackUpgradeInsideAGuardFailsTheOpen)
{
    makeFixture(9);
    QList<WriterMigrationStep> steps {
        {9, 10,
            [](SqliteDatabase &db, WriterMigrationEffects *) {
                sqlite3_progress_handler(
                    db.handle(), 1, [](void *) { return 1; }, nullptr);
                WriterMigrations::runGuarded(db, {"UPDATE `book` SET `name` = `name` || '!'"});
                sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
            }},
        {10, 11,
            [](SqliteDatabase &db, WriterMigrationEffects *) {
                WriterMigrations::runAll(db, {"ALTER TABLE `book` ADD COLUMN `late` TEXT"});
            }},
        {11, 12, [](SqliteDatabase &, WriterMigrationEffects *) {}},
        {12, 13, [](SqliteDatabase &, WriterMigrationEffects *) {}},
    };
    EXPECT_THROW(WriterDatabaseUi(file(), 7, steps, nullptr), SqliteException);
    {
        SqliteDatabase raw(file());
        EXPECT_EQ(raw.userVersion(), 9);
        EXPECT_FALSE(raw.columnNames("book").contains("late"));
    }

    // The same through the guard of the real step 8→9.
    QFile::remove(file());
    makeFixture(8);
    steps[0] = {8, 9, [](SqliteDatabase &db, WriterMigrationEffects *effects) {
                    sqlite3_progress_handler(
                        db.handle(), 1, [](void *) { return 1; }, nullptr);
                    WriterMigrations::steps()[7].action(db, effects);
                    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
                }};
    steps[1].startVersion = 9;
    steps.append({10, 11, [](SqliteDatabase &, WriterMigrationEffects *) {}});
    steps[1].endVersion = 10;
    EXPECT_THROW(WriterDatabaseUi(file(), 7, steps, nullptr), SqliteException);
    SqliteDatabase raw(file());
    EXPECT_EQ(raw.userVersion(), 8);
    EXPECT_FALSE(raw.columnNames("book").contains("late"));
}

TEST_F(WriterDatabaseTest, ExistingElementTableSkipsTheWholeGuardOfStep10)
{
    makeFixture(10);
    {
        SqliteDatabase raw(file());
        raw.exec(
            "CREATE TABLE `book_element` (`id` INTEGER NOT NULL, `bookId` INTEGER NOT NULL, `type` INTEGER "
            "NOT "
            "NULL, `sort` INTEGER NOT NULL, `icon` TEXT NOT NULL, `name` TEXT NOT NULL, `intro` TEXT NOT "
            "NULL, "
            "`group` TEXT NOT NULL, `label` TEXT NOT NULL, `relate` TEXT NOT NULL, `page` TEXT NOT NULL, "
            "`data` TEXT NOT NULL, `createdAt` INTEGER NOT NULL, `updatedAt` INTEGER NOT NULL, PRIMARY KEY "
            "(`id`))");
    }
    WriterDatabaseUi db(home(), 7);
    EXPECT_EQ(db.database().userVersion(), WriterSchema::version);
    EXPECT_FALSE(db.database().columnNames("document").contains("pid"));
    EXPECT_EQ(scalar(db.database(), "SELECT `level` FROM `document` WHERE `id` = 2").toInt(), 4);
}

// The companion is found by the file name's suffix only; a ".db" in a folder name is not touched.
TEST_F(WriterDatabaseTest, Step6DeletesOnlyTheFtsCompanionBesideTheFile)
{
    const QString folder = path("books.db");
    QDir().mkpath(folder);
    QDir().mkpath(path("books_fts.db"));
    const QString dbFile = folder + "/writer_database_3.db";
    const QString companion = folder + "/writer_database_3_fts.db";
    const QString decoy = path("books_fts.db/writer_database_3.db");
    writer_fixture::build(dbFile, 6);
    QFile(companion).open(QIODevice::WriteOnly);
    QFile(decoy).open(QIODevice::WriteOnly);
    WriterDatabaseUi db(dbFile, 3, WriterMigrations::steps(), nullptr);
    EXPECT_FALSE(QFile::exists(companion));
    EXPECT_TRUE(QFile::exists(decoy));
    EXPECT_TRUE(QFile::exists(dbFile));
    EXPECT_EQ(WriterMigrations::ftsCompanionPath("/a.db/b.db"), "/a.db/b_fts.db");
    EXPECT_EQ(WriterMigrations::ftsCompanionPath("/a.db/b"), "");
}

// Old files never got the unique cid index from a step; it is added after the upgrade, and a file
// whose cids repeat keeps every row and opens without it.
TEST_F(WriterDatabaseTest, UniqueCidIndexIsAddedAfterUpgradeUnlessCidsRepeat)
{
    makeFixture(4);
    {
        WriterDatabaseUi db(home(), 7);
        EXPECT_TRUE(db.database().indexExists(WriterSchema::uniqueCidIndex));
    }
    QFile::remove(file());
    makeFixture(4);
    {
        SqliteDatabase raw(file());
        raw.exec(
            "INSERT INTO `document` (`id`, `cid`, `type`, `change`, `level`, `changed`, `status`, `chain`, "
            "`conflict`) VALUES (9, 'c1', 14, 0, 4, 0, 0, '', 0)");
    }
    WriterDatabaseUi db(home(), 7);
    EXPECT_EQ(db.database().userVersion(), WriterSchema::version);
    EXPECT_FALSE(db.database().indexExists(WriterSchema::uniqueCidIndex));
    EXPECT_EQ(db.writerBasicDao().count(), 4);
}

TEST_F(WriterDatabaseTest, StepsThatDoNotReachTheTargetFailTheOpen)
{
    makeFixture(9);
    QList<WriterMigrationStep> partial {{9, 10, [](SqliteDatabase &, WriterMigrationEffects *) {}}};
    try {
        WriterDatabaseUi db(file(), 7, partial, nullptr);
        FAIL();
    } catch (const SqliteException &e) {
        EXPECT_EQ(e.sqliteMessage(),
            "There is no migration supplied to update the database to the current version. "
            "Aborting the migration.");
    }
    SqliteDatabase raw(file());
    EXPECT_EQ(raw.userVersion(), 9);
}

namespace {

// The contents query lists a book's rows from the covering index alone, in its order, on a new file
// and on one upgraded from before the index: the chapters' texts are not walked.
struct PlanCase
{
    const char *name;
    int fixtureVersion; // 0: a new file
    bool withSync;
};

class ContentsPlanTable
    : public WriterDatabaseTest
    , public ::testing::WithParamInterface<PlanCase>
{
};

TEST_P(ContentsPlanTable, ContentsQueryReadsOnlyTheCoveringIndex)
{
    const PlanCase &c = GetParam();
    if (c.fixtureVersion > 0)
        makeFixture(c.fixtureVersion);
    WriterDatabaseUi db(home(), 7);
    auto &sql = db.database();
    if (c.fixtureVersion == 0)
        sql.exec(
            "INSERT INTO `book_chapter` VALUES (1, 10, 0, '第一章', '正文', 2, 3, 'h.bin', 100, 0, 5, 6)");
    QStringList plan;
    auto explain = sql.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + ChapterDao::contentsQuery(c.withSync));
    explain.bind(1, std::int64_t(10));
    while (explain.step())
        plan << explain.columnText(3);
    const QString steps = plan.join(QStringLiteral(" | "));
    EXPECT_TRUE(steps.contains(QStringLiteral(
        "SEARCH c USING COVERING INDEX book_chapter_contents_index (bookId=? AND trashedAt=?)")))
        << steps.toStdString();
    EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE"))) << steps.toStdString();

    const auto rows = ChapterDao(sql).listAllContentsChapterWithSyncVos(10);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->title, QStringLiteral("第一章"));
    EXPECT_EQ(rows.first()->wordCount, 2);
    EXPECT_EQ(rows.first()->updatedAt, 6);
}

INSTANTIATE_TEST_SUITE_P(Files, ContentsPlanTable,
    ::testing::Values(PlanCase {"NewFile", 0, false}, PlanCase {"NewFileWithSync", 0, true},
        PlanCase {"UpgradedFrom11WithSync", 11, true}, PlanCase {"UpgradedFrom1", 1, false}),
    testkit::CaseName());

} // namespace

// A file from before the volume order index gains it on the upgrade and keeps its rows.
TEST_F(WriterDatabaseTest, Version12GainsTheVolumeOrderIndexAndKeepsItsRows)
{
    makeFixture(12);
    {
        SqliteDatabase raw(file());
        EXPECT_FALSE(raw.indexExists(WriterSchema::volumeOrderIndex));
        raw.exec("INSERT INTO `book_volume` VALUES (3, 10, '卷', '', 100, 0)");
        raw.exec("INSERT INTO `book_chapter` VALUES (2, 10, 3, '第二章', '夜色', 2, 3, '', 200, 0, 7, 8)");
    }
    WriterDatabaseUi db(home(), 7);
    auto &sql = db.database();
    EXPECT_EQ(sql.userVersion(), WriterSchema::version);
    EXPECT_TRUE(sql.indexExists(WriterSchema::volumeOrderIndex));
    EXPECT_EQ(scalar(sql,
                  "SELECT group_concat(`id` || ':' || `volumeId` || ':' || `title`, ',') FROM "
                  "(SELECT * FROM `book_chapter` ORDER BY `id`)")
                  .toString(),
        "1:0:第一章,2:3:第二章");
    EXPECT_EQ(scalar(sql, "SELECT count(*) FROM `book_volume`").toInt(), 1);
    EXPECT_EQ(scalar(sql, "SELECT count(*) FROM `document`").toInt(), 3);
    const auto found
        = ChapterDao(sql).searchChapterPage(QStringLiteral("夜色"), 10, std::nullopt, std::nullopt, 51);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().chapterId, 2);
    EXPECT_EQ(found.first().volumeName, QStringLiteral("卷"));
}

namespace {

// A one-volume group of a search page, and the chapters of a volume that is not the book's, are a
// range of the volume order index read in the search's order, on a new file and on upgraded ones:
// the page stops at its limit instead of filtering and sorting the whole volume. Nothing else is
// read: the page has already read the book's volumes.
struct SearchPlanFile
{
    const char *name;
    int fixtureVersion; // 0: a new file
};

class SearchPlanTable
    : public WriterDatabaseTest
    , public ::testing::WithParamInterface<SearchPlanFile>
{
};

TEST_P(SearchPlanTable, VolumeRangesReadTheVolumeOrderIndexInOrder)
{
    if (GetParam().fixtureVersion > 0)
        makeFixture(GetParam().fixtureVersion);
    WriterDatabaseUi db(home(), 7);
    struct Query
    {
        const char *name;
        ChapterDao::SearchGroup group;
        bool continues;
    } queries[] = {
        {"a volume's group", ChapterDao::SearchGroup::OneVolume, false},
        {"a volume's group after the cursor", ChapterDao::SearchGroup::OneVolume, true},
        {"a volume not the book's", ChapterDao::SearchGroup::StrayVolume, false},
        {"a volume not the book's after the cursor", ChapterDao::SearchGroup::StrayVolume, true},
    };
    for (const Query &q : queries) {
        SCOPED_TRACE(q.name);
        QStringList plan;
        auto explain = db.database().prepare(
            QStringLiteral("EXPLAIN QUERY PLAN ") + ChapterDao::searchQuery(q.group, q.continues));
        while (explain.step())
            plan << explain.columnText(3);
        const QString steps = plan.join(QStringLiteral(" | "));
        EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH c USING INDEX book_chapter_volume_order_index "
                                                  "(bookId=? AND volumeId=? AND trashedAt=?")))
            << steps.toStdString();
        EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE"))) << steps.toStdString();
        EXPECT_EQ(plan.size(), 1) << "nothing is read besides: " << steps.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SearchPlanTable,
    ::testing::Values(SearchPlanFile {"NewFile", 0}, SearchPlanFile {"UpgradedFrom12", 12},
        SearchPlanFile {"UpgradedFrom1", 1}),
    testkit::CaseName());

} // namespace

namespace {

// A chapter's text rewritten by a save: the pages of the log that commit adds, beside the pages the
// text fills. The pages the old text leaves free are not written again (zeroed) on every save.
struct RewriteCase
{
    const char *name;
    // The saved text, from the stored one.
    QString (*edit)(const QString &stored);
};

QString longChapterText()
{
    QString text;
    const QString sentence
        = QStringLiteral("夜色如墨，长街尽头的灯火一盏盏熄灭。\u3000“走吧。”他说，𠀋 and on.\n");
    while (text.size() < 100000)
        text += sentence;
    text.truncate(100000);
    return text;
}

// Frames in the log after each commit of the connection.
int noteLogFrames(void *frames, sqlite3 *, const char *, int count)
{
    static_cast<QList<int> *>(frames)->append(count);
    return SQLITE_OK;
}

class ChapterRewriteTable
    : public WriterDatabaseTest
    , public ::testing::WithParamInterface<RewriteCase>
{
};

TEST_P(ChapterRewriteTable, SaveLogsTheNewTextOnly)
{
    const RewriteCase &c = GetParam();
    // The writer's own open settings and table access; the commits' frames are counted here instead
    // of checkpointed.
    SqliteOpenOptions options = WriterDatabaseUi::openOptions(WriterMigrations::steps(), nullptr);
    options.checkpointing.reset();
    QDir().mkpath(QFileInfo(file()).absolutePath());
    SqliteDatabase db(file(), options);
    QList<int> frames;
    sqlite3_wal_hook(db.handle(), &noteLogFrames, &frames);
    WriterDocumentTypeDao chapters(db);
    const QString stored = longChapterText();
    chapters.addChapterList({ColumnMap {{"id", 1}, {"bookId", 10}, {"volumeId", 0}, {"title", "第一章"},
        {"content", stored}, {"wordCount", 100000}, {"inputCursor", 3}, {"history", ""}, {"sort", 100},
        {"trashedAt", 0}, {"createdAt", 5}, {"updatedAt", 6}}});
    // A save as the session makes it: the text, its words and time.
    const QString saved = c.edit(stored);
    chapters.setChapterList(
        {ColumnMap {{"id", 1}, {"content", saved}, {"wordCount", qint64(saved.size())}, {"updatedAt", 7}}});
    ASSERT_EQ(frames.size(), 2);
    const int textPages = int(saved.toUtf8().size() / 4096) + 1;
    const int logged = frames[1] - frames[0];
    // The text's pages, the row's leaf, the free list and the file's header.
    EXPECT_LE(logged, textPages + 8) << "text pages " << textPages;
    EXPECT_GE(logged, textPages);
    auto read = db.prepare(QStringLiteral("SELECT `content` FROM `book_chapter` WHERE `id` = 1"));
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.columnText(0), saved);
}

INSTANTIATE_TEST_SUITE_P(Saves, ChapterRewriteTable,
    ::testing::Values(
        RewriteCase {"OneCharacterTypedInTheMiddle",
            [](const QString &s) { return s.left(50000) + QStringLiteral("字") + s.mid(50000); }},
        RewriteCase {"ParagraphsDeleted", [](const QString &s) { return s.left(60000) + s.mid(90000); }},
        RewriteCase {"TextReplacedWhole", [](const QString &s) { return QString(s).replace(u'夜', u'昼'); }}),
    testkit::CaseName());

} // namespace
