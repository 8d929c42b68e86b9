#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_migration_work.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/storage/local_value_storage.h"
#include "writer_fixture.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The work of upgraded writer databases, against real files and settings; the write records' change
// and the account's token calls are recorded where the program passes them to its managers.
class WriterMigrationWorkTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        WriterMigrationWork::Hooks hooks;
        hooks.deviceId = [] { return QStringLiteral("device-1"); };
        hooks.invalidSToken = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("invalidSToken");
            co_return;
        };
        hooks.refreshSToken = [this] { calls << QStringLiteral("refreshSToken"); };
        hooks.changeWriteRecord
            = [this](std::int64_t id, std::int64_t day, FileValue words) -> QCoro::Task<bool> {
            calls << QStringLiteral("change %1 %2 %3").arg(id).arg(day).arg(QFileInfo(words.path).fileName());
            co_return applies;
        };
        _work = std::make_unique<WriterMigrationWork>(hooks);
    }
    void TearDown() override
    {
        _work.reset();
        WriterDatabaseUi::closeAll();
        AppServices::instance().clear();
        waitFor(kv().waitForWrites());
    }

    // A version-`version` database of uid, opened the way the program opens its writer database.
    void openOld(std::int64_t uid, int version)
    {
        const QString file = WriterDatabaseUi::pathFor(home(), uid);
        QDir().mkpath(QFileInfo(file).absolutePath());
        writer_fixture::build(file, version);
        WriterDatabaseUi::init(home(), uid, nullptr);
    }

    // A write record of this device whose words file is `words` bytes long and its editable copy
    // `editable` bytes (no copy when negative).
    void addRecord(std::int64_t id, int words, int editable)
    {
        const QString file = path(QStringLiteral("words_%1").arg(id));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(words, 'w'));
        out.close();
        if (editable >= 0) {
            QFile copy(file + QStringLiteral(".editable"));
            copy.open(QIODevice::WriteOnly);
            copy.write(QByteArray(editable, 'e'));
        }
        WriterDatabaseUi::db().database().exec(
            QStringLiteral("INSERT INTO `write_record` (`id`, `archive`, `day`, `deviceId`, `words`) VALUES "
                           "(%1, 0, 86400, 'device-1', '%2')")
                .arg(id)
                .arg(file));
    }

    QStringList calls;
    bool applies = true;
    std::unique_ptr<WriterMigrationWork> _work;
};

} // namespace

using Work = WriterMigrationWork;

TEST_F(WriterMigrationWorkTest, UpgradeMarksItsWorkAndTheMarksStayUntilTheWorkHasRun)
{
    openOld(5, 8);
    EXPECT_EQ(WriterDatabaseUi::db().database().userVersion(), WriterDatabaseUi::version);
    EXPECT_EQ(Work::pending(5), (QStringList {Work::sizeRecount, Work::wordsRepair}));

    // Without a sync manager the recount waits; the repair has nothing to do and is done.
    EXPECT_FALSE(waitFor(_work->run(5, Work::sizeRecount)));
    EXPECT_TRUE(waitFor(_work->run(5, Work::wordsRepair)));
    EXPECT_EQ(Work::pending(5), QStringList {Work::sizeRecount});
    EXPECT_TRUE(calls.isEmpty());

    int recounts = 0;
    AppServices::instance().syncResetDocumentSize = [&recounts]() -> QCoro::Task<> {
        ++recounts;
        co_return;
    };
    EXPECT_TRUE(waitFor(_work->run(5, Work::sizeRecount)));
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(calls, (QStringList {"invalidSToken", "refreshSToken"}));
    EXPECT_TRUE(Work::pending(5).isEmpty());
    EXPECT_FALSE(kv().containsKey(Work::key(5)));

    // Done work does not run again.
    EXPECT_FALSE(waitFor(_work->run(5, Work::sizeRecount)));
    EXPECT_EQ(recounts, 1);
}

TEST_F(WriterMigrationWorkTest, GuestRecountLeavesTheTokenAlone)
{
    openOld(0, 9);
    EXPECT_EQ(Work::pending(0), QStringList {Work::wordsRepair});
    const QStringList marked {Work::sizeRecount};
    waitFor(kv().setStringList(Work::key(0), marked));
    AppServices::instance().syncResetDocumentSize = []() -> QCoro::Task<> { co_return; };
    EXPECT_TRUE(waitFor(_work->run(0, Work::sizeRecount)));
    EXPECT_TRUE(calls.isEmpty());
}

// The repair changes only records whose editable copy and words file both exist and differ in length;
// a change that is not applied keeps the repair pending.
TEST_F(WriterMigrationWorkTest, RepairChangesLaggingRecordsUntilApplied)
{
    openOld(5, 9);
    addRecord(1, 10, 12);
    addRecord(2, 10, 10);
    addRecord(3, 10, -1);
    addRecord(4, 3, 1);
    applies = false;
    EXPECT_FALSE(waitFor(_work->run(5, Work::wordsRepair)));
    EXPECT_EQ(calls, (QStringList {"change 1 86400 words_1.editable", "change 4 86400 words_4.editable"}));
    EXPECT_EQ(Work::pending(5), QStringList {Work::wordsRepair});
    applies = true;
    EXPECT_TRUE(waitFor(_work->run(5, Work::wordsRepair)));
    EXPECT_TRUE(Work::pending(5).isEmpty());
}

// Work belongs to the database of its account: while another account's database is open it waits,
// and the timers of a start run it once that database is open again.
TEST_F(WriterMigrationWorkTest, WorkWaitsForItsOwnDatabase)
{
    openOld(5, 9);
    WriterDatabaseUi::masterSwitch(6, 5);
    EXPECT_FALSE(waitFor(_work->run(5, Work::wordsRepair)));
    EXPECT_EQ(Work::pending(5), QStringList {Work::wordsRepair});

    WriterDatabaseUi::closeAll();
    WriterDatabaseUi::init(home(), 5, _work.get());
    bool finished = false;
    QObject::connect(_work.get(), &Work::workFinished, [&](qint64 uid, const QString &name, bool done) {
        finished = uid == 5 && name == Work::wordsRepair && done;
    });
    EXPECT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(Work::pending(5).isEmpty());
}

// A program that ends before the work has run (a crash, say) leaves its marks on the disk: the next
// start reads them and runs the work once; later opens find nothing left to do.
TEST_F(WriterMigrationWorkTest, MarksSurviveTheEndOfTheProgramAndTheWorkRunsOnce)
{
    openOld(5, 9);
    addRecord(1, 10, 12);
    WriterDatabaseUi::closeAll();

    waitFor(kv().preInit(home())); // the next start reads the settings from the disk
    ASSERT_EQ(Work::pending(5), QStringList {Work::wordsRepair});
    bool finished = false;
    QObject::connect(
        _work.get(), &Work::workFinished, [&](qint64, const QString &, bool done) { finished = done; });
    WriterDatabaseUi::init(home(), 5, _work.get());
    WriterDatabaseUi::masterSwitch(5, 5); // a second open while the work waits schedules it once
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(calls, QStringList {"change 1 86400 words_1.editable"});

    waitFor(kv().preInit(home()));
    EXPECT_TRUE(Work::pending(5).isEmpty());
    WriterDatabaseUi::masterSwitch(5, 5);
    EXPECT_FALSE(waitFor(_work->run(5, Work::wordsRepair)));
    EXPECT_EQ(calls.size(), 1);
}

// A mark stored with another type (a settings file edited by hand) reads as nothing pending, so the
// writer database still opens; the next upgrade writes the mark anew.
TEST_F(WriterMigrationWorkTest, MarkOfAnotherTypeDoesNotStopTheOpen)
{
    waitFor(kv().setInt(Work::key(5), 3));
    EXPECT_NO_THROW(WriterDatabaseUi::init(home(), 5, _work.get()));
    EXPECT_TRUE(Work::pending(5).isEmpty());

    waitFor(kv().setString(Work::key(6), QStringLiteral("x")));
    EXPECT_NO_THROW(openOld(6, 9));
    EXPECT_EQ(Work::pending(6), QStringList {Work::wordsRepair});
}
