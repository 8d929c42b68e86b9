#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class RecordingMover : public WriterDataMover
{
public:
    explicit RecordingMover(QString cache)
        : _cache(std::move(cache))
    { }
    QCoro::Task<QString> snapshot(
        const QString &folder, const QString &name, std::int64_t uid, bool gzip) override
    {
        calls << QString("snapshot %1 %2").arg(uid).arg(gzip);
        if (failSnapshot)
            throw AppException("快照失败");
        const QString file = QDir(folder).filePath(name + ".bak");
        QFile(file).open(QIODevice::WriteOnly);
        co_return file;
    }
    QCoro::Task<void> recover(const QString &file) override
    {
        calls << "recover " + QString::number(QFile::exists(file));
        if (failRecover)
            throw AppException("恢复失败");
        co_return;
    }
    void deleteStatisticsBox(std::int64_t uid) override { calls << QString("box %1").arg(uid); }
    QString cacheDir() const override { return _cache; }

    QStringList calls;
    bool failSnapshot = false;
    bool failRecover = false;

private:
    QString _cache;
};

void addDocument(WriterDatabaseUi &db)
{
    db.writerBasicDao().createDocuments({ColumnMap {{"cid", "c"}, {"type", 11}, {"change", -1}, {"chain", ""},
        {"size", 0}, {"conflict", 0}, {"level", 1}, {"changed", 0}, {"status", 0}}});
}

} // namespace

class WriterDatabaseSwitchTest : public TempHomeTest
{
protected:
    void TearDown() override { WriterDatabaseUi::closeAll(); }
    QString guestFile() { return WriterDatabaseUi::pathFor(home(), 0); }
};

TEST_F(WriterDatabaseSwitchTest, EmptyGuestIsNotRetainedOnSignIn)
{
    WriterDatabaseUi::init(home(), 0);
    EXPECT_FALSE(WriterDatabaseUi::masterSwitch(5, 0));
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 5);
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_THROW(WriterDatabaseUi::getWriteDatabase(0), AppException);
    ASSERT_NE(WriterDatabaseUi::indexes(), nullptr);
    EXPECT_TRUE(QFile::exists(QDir(home()).filePath("indexes/writer_indexes_5.db")));
}

TEST_F(WriterDatabaseSwitchTest, GuestWithDocumentsStaysOpenUntilTheNextSwitch)
{
    WriterDatabaseUi::init(home(), 0);
    addDocument(WriterDatabaseUi::db());
    EXPECT_TRUE(WriterDatabaseUi::masterSwitch(5, 0));
    EXPECT_EQ(WriterDatabaseUi::getWriteDatabase(0).uid(), 0);
    EXPECT_EQ(WriterDatabaseUi::getWriteDatabase(5).uid(), 5);
    try {
        WriterDatabaseUi::getWriteDatabase(9);
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效创作数据库"));
    }
    // Account to account never retains, and the retained guest is closed first.
    addDocument(WriterDatabaseUi::db());
    EXPECT_FALSE(WriterDatabaseUi::masterSwitch(6, 5));
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 6);
}

TEST_F(WriterDatabaseSwitchTest, RefusedMoveKeepsTheGuestFiles)
{
    WriterDatabaseUi::init(home(), 0);
    addDocument(WriterDatabaseUi::db());
    QDir().mkpath(path("document/0"));
    WriterDatabaseUi::masterSwitch(5, 0);
    RecordingMover mover(path("cache"));
    waitFor(WriterDatabaseUi::migrateData(mover, true));
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_TRUE(mover.calls.isEmpty());
    EXPECT_TRUE(QFile::exists(guestFile()));
    EXPECT_TRUE(QDir(path("document/0")).exists());
}

TEST_F(WriterDatabaseSwitchTest, AcceptedMoveRestoresThenRemovesTheGuestFiles)
{
    WriterDatabaseUi::init(home(), 0);
    addDocument(WriterDatabaseUi::db());
    QDir().mkpath(path("document/0/dat"));
    QDir().mkpath(path("cache"));
    WriterDatabaseUi::masterSwitch(5, 0);
    RecordingMover mover(path("cache"));
    waitFor(WriterDatabaseUi::migrateData(mover));
    EXPECT_EQ(mover.calls, (QStringList {"snapshot 0 0", "recover 1", "box 0"}));
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_FALSE(QFile::exists(guestFile()));
    EXPECT_FALSE(QFile::exists(QDir(home()).filePath("indexes/writer_indexes_0.db")));
    EXPECT_FALSE(QDir(path("document/0")).exists());
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 5);
    // The uncompressed snapshot does not stay in the cache.
    EXPECT_TRUE(QDir(path("cache")).isEmpty());

    // Without a retained database nothing happens.
    waitFor(WriterDatabaseUi::migrateData(mover));
    EXPECT_EQ(mover.calls.size(), 3);
}

TEST_F(WriterDatabaseSwitchTest, FailedMoveKeepsTheGuestRetainedForAnotherTry)
{
    WriterDatabaseUi::init(home(), 0);
    addDocument(WriterDatabaseUi::db());
    WriterDatabaseUi::masterSwitch(5, 0);
    RecordingMover mover(path("cache"));
    mover.failSnapshot = true;
    EXPECT_THROW(waitFor(WriterDatabaseUi::migrateData(mover)), AppException);
    ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_TRUE(QFile::exists(guestFile()));

    // The next try fails in the restore: the snapshot it wrote does not stay in the cache.
    mover.failSnapshot = false;
    mover.failRecover = true;
    EXPECT_THROW(waitFor(WriterDatabaseUi::migrateData(mover)), AppException);
    EXPECT_EQ(mover.calls, (QStringList {"snapshot 0 0", "snapshot 0 0", "recover 1"}));
    ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_TRUE(QFile::exists(guestFile()));
    EXPECT_TRUE(QDir(path("cache")).isEmpty());
}

TEST_F(WriterDatabaseSwitchTest, SignOutOpensTheGuestAgain)
{
    WriterDatabaseUi::init(home(), 0);
    addDocument(WriterDatabaseUi::db());
    WriterDatabaseUi::masterSwitch(5, 0);
    EXPECT_FALSE(WriterDatabaseUi::masterSwitch(0, 5));
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 0);
    EXPECT_EQ(WriterDatabaseUi::db().writerBasicDao().count(), 1);
}
