/*
 * Drives a WriteRecordManager over a real temporary database and key-value store, with a fake
 * environment in place of the account, the network and the writing engine. A change is first
 * parked as one string under the user's modify key; applying it hands it to the environment and
 * clears that key. For a logged-in user the record id then waits under a second key until its
 * statistics report has gone out. Both keys outlive a single call, so the tests read them directly
 * to see what would survive a restart. Coroutines are held open with flags and let go by a signal,
 * which makes overlapping calls repeatable.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/write_record/write_record_env.h"
#include "data/database/write_record/write_record_manager.h"
#include "data/database/writer/writer_database_ui.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString deviceA = QString(32, QLatin1Char('a'));
const QString deviceB = QString(32, QLatin1Char('b'));

// Records what the manager asks for and lets a test pick the answers. QObject is the first base
// because moc requires it, and a Q_OBJECT class inside a .cpp needs the .moc include at the end of
// the file.
class FakeEnv
    : public QObject
    , public WriteRecordEnv
{
    Q_OBJECT

public:
    // Matches the 5 in parked(), pendingReport() and the database set-up. A test that changes it
    // has to build its keys from the new uid, since those helpers keep looking at user 5.
    qint64 accountUid = 5;
    bool logged = true;
    bool connected = true;
    // Answers hasDocument() independently of the rows in the table, so clearing it orphans a
    // parked change while the database stays as it was.
    QSet<qint64> documents {1, 2, 3};
    QStringList modified;
    QList<nlohmann::ordered_json> reports;
    bool holdReports = false;
    bool failReports = false;
    bool holdModify = false;

    qint64 uid() const override { return accountUid; }
    bool isUserMode() const override { return accountUid > 0; }
    bool isUserLogged() const override { return accountUid > 0 && logged; }
    QCoro::Task<bool> isNetworkConnected() override { co_return connected; }
    // Calls the listener once, at once, with the present value and does not keep it. Changing
    // connected afterwards notifies nobody.
    void listenNetwork(QObject *, std::function<void(bool)> listener) override { listener(connected); }
    QCoro::Task<WriteRecordPo> createDocument(
        qint64 day, const QString &deviceId, const FileValue &words) override
    {
        co_return WriteRecordPo {9, day, deviceId, FileValue {QStringLiteral("engine/") + words.path}};
    }
    QCoro::Task<bool> hasDocument(qint64 id) override { co_return documents.contains(id); }
    // The arguments are references, so they are read before the co_await; after a suspension the
    // caller's objects may be gone. The call is recorded first, which lets a test wait for it and
    // know the coroutine is held.
    QCoro::Task<void> modifyDocument(qint64 id, qint64 day, const FileValue &words) override
    {
        modified << QStringLiteral("%1|%2|%3").arg(id).arg(day).arg(words.path);
        if (holdModify)
            co_await qCoro(this, &FakeEnv::released);
    }
    WriteStatDay analyse(const FileValue &words) override
    {
        if (words.path.contains(QStringLiteral("broken")))
            throw AppException(QStringLiteral("码字字数文件已损坏"));
        WriteStatDay day = WriteStatDay::noWrite(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
        // The word count is the length of the path, so "w/2" gives 3 and a report shows which file
        // was analysed.
        day.word = words.path.size();
        return day;
    }
    // The body is recorded before holding or failing, so reports counts attempts, including those
    // that end in an exception.
    QCoro::Task<void> statReport(const nlohmann::ordered_json &body) override
    {
        reports << body;
        if (holdReports)
            co_await qCoro(this, &FakeEnv::released);
        if (failReports)
            throw AppException(QStringLiteral("服务暂时不可用"));
    }

signals:
    // One emission resumes the coroutines waiting at that moment and is lost if none waits. Tests
    // therefore wait for the recorded call before emitting.
    void released();
};

class WriteRecordTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the key-value store and the database are both opened
        // under home().
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        WriterDatabaseUi::init(home(), 5);
        SqliteDatabase &db = WriterDatabaseUi::db().database();
        // day 100 (two devices), day 200, day 300 (today in the tests), one filed record
        db.exec(
            QStringLiteral("INSERT INTO `write_record` (`id`, `day`, `deviceId`, `words`, `archive`) VALUES "
                           "(1, 100, '%1', 'w/1', 0), (2, 100, '%2', 'w/2', 0), (3, 200, '%1', 'w/3', 0), "
                           "(4, 300, '%1', 'w/4', 0), (5, 50, '%1', 'w/5', 1)")
                .arg(deviceA, deviceB));
    }
    void TearDown() override
    {
        // Let a report started by the test end before its manager goes.
        emit env.released();
        EXPECT_TRUE(waitUntil([&] { return !manager.isReporting(); }));
        // Closed after the wait, because a report reads its record from this database.
        WriterDatabaseUi::closeAll();
    }

    std::optional<QString> parked() { return kv().getString(WriteRecordManager::modifyKey(5)); }
    std::optional<qint64> pendingReport() { return kv().getInt(WriteRecordManager::reportKey(5)); }

    // Declared before the manager, which keeps a reference to it: members are destroyed in reverse
    // order, so the environment outlives its user.
    FakeEnv env;
    WriteRecordManager manager {env};
};

// Sorts the ids, so comparisons made through it say nothing about the order a query returns.
QList<qint64> ids(const QList<WriteRecordPo> &records)
{
    QList<qint64> result;
    for (const auto &r : records)
        result << r.id;
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST_F(WriteRecordTest, QueriesByDayDeviceAndFiling)
{
    EXPECT_EQ(ids(manager.getWriteRecords(100)), (QList<qint64> {1, 2}));
    EXPECT_EQ(manager.getWriteRecord(100, deviceB)->words.path, QStringLiteral("w/2"));
    EXPECT_FALSE(manager.getWriteRecord(300, deviceB).has_value());
    EXPECT_EQ(
        ids(WriteRecordDao(WriterDatabaseUi::db().database()).getAll(deviceA)), (QList<qint64> {1, 3, 4, 5}));
    // The rows of this device have days 100, 200, 300 and 50, so a first day of 100 shows that the
    // list is not sorted by day.
    EXPECT_EQ(WriteRecordDao(WriterDatabaseUi::db().database()).getAll(deviceA).first().day, 100);
    EXPECT_FALSE(manager.isEmpty());

    // Today's record (day 300) is never among the unfiled days before today.
    EXPECT_EQ(manager.getUnArchiveWordsFiles(300).size(), 3);
    manager.filingUnArchiveWordsFiles(300);
    EXPECT_TRUE(manager.getUnArchiveWordsFiles(300).isEmpty());
    // The day passed in is exclusive: filing up to 300 left record 4 of day 300 unfiled, and
    // asking for 301 brings it back.
    EXPECT_EQ(manager.getUnArchiveWordsFiles(301), QList<FileValue> {FileValue {QStringLiteral("w/4")}});
    manager.resetArchivedWordsFiles();
    // The reset also unfiles record 5, which was filed from the start, hence five files instead of
    // four.
    EXPECT_EQ(manager.getUnArchiveWordsFiles(301).size(), 5);

    WriterDatabaseUi::db().database().exec(QStringLiteral("DELETE FROM `write_record`"));
    EXPECT_TRUE(manager.isEmpty());
}

TEST_F(WriteRecordTest, CreateAnswersTheEngineCopy)
{
    const WriteRecordPo po = waitFor(manager.create(300, deviceB, FileValue {QStringLiteral("words")}));
    EXPECT_EQ(po.id, 9);
    EXPECT_EQ(po.words.path, QStringLiteral("engine/words"));
}

TEST_F(WriteRecordTest, ParkingKeepsOnlyTheNewestAndTheCheckAppliesAndReportsIt)
{
    waitFor(manager.change(1, 100, FileValue {QStringLiteral("w/first")}, false));
    waitFor(manager.change(2, 100, FileValue {QStringLiteral("C::/odd::name")}, false));
    // Id, day and path are joined by "::". The path may contain the separator itself, so reading
    // the value back must split at the first two and keep the rest whole.
    EXPECT_EQ(parked(), QStringLiteral("2::100::C::/odd::name"));
    EXPECT_TRUE(env.modified.isEmpty());

    waitFor(manager.checkWriteRecordModify());
    EXPECT_EQ(env.modified, QStringList {QStringLiteral("2|100|C::/odd::name")});
    EXPECT_FALSE(parked().has_value());
    ASSERT_TRUE(waitUntil([&] { return !manager.isReporting() && !pendingReport(); }));
    ASSERT_EQ(env.reports.size(), 1);
    // The fake does not write the applied path to the table, so the report analyses the stored
    // "w/2" with 3 characters and not the 13 of "C::/odd::name".
    EXPECT_EQ(env.reports[0]["words"], 3); // the analysed file of record 2 ("w/2")

    waitFor(manager.checkWriteRecordModify()); // nothing parked any more
    EXPECT_EQ(env.modified.size(), 1);
}

struct ApplyCase
{
    const char *label;
    qint64 uid;
    bool report;
    bool connected;
    // Whether the key is still there at the end. Online it is false because the report was sent
    // and the key removed; for a guest or a migration nothing stays queued.
    bool reportKeyStored;
    int reportsSent;
};

class WriteRecordApplyTest
    : public WriteRecordTest
    , public ::testing::WithParamInterface<ApplyCase>
{
};

TEST_P(WriteRecordApplyTest, AppliedChangeQueuesAReportOnlyForAUser)
{
    const ApplyCase c = GetParam();
    env.accountUid = c.uid;
    env.connected = c.connected;
    // Parks a change first, so the check on the modify key below proves that applying directly
    // also removes what was parked.
    waitFor(manager.change(3, 200, FileValue {QStringLiteral("w/3")}, false));
    waitFor(manager.change(3, 200, FileValue {QStringLiteral("w/3")}, true, c.report));
    EXPECT_EQ(env.modified.size(), 1);
    EXPECT_FALSE(kv().getString(WriteRecordManager::modifyKey(c.uid)).has_value());
    // Gives queued work a chance to run, so that a report which must not be sent would show up in
    // the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(env.reports.size(), c.reportsSent);
    EXPECT_EQ(kv().getInt(WriteRecordManager::reportKey(c.uid)).has_value(), c.reportKeyStored);
}

// The labels become test names, which gtest limits to letters, digits and underscores and requires
// to be unique.
INSTANTIATE_TEST_SUITE_P(Cases, WriteRecordApplyTest,
    ::testing::Values(ApplyCase {"userOnline", 5, true, true, false, 1},
        ApplyCase {"userOffline", 5, true, false, true, 0},
        ApplyCase {"migrationNoReport", 5, false, true, false, 0},
        ApplyCase {"guest", 0, true, true, false, 0}),
    [](const auto &info) { return std::string(info.param.label); });

// Both changes have the same text, "1::100::w/1". Comparing the stored value before removing it
// could not tell them apart, and the second edit would be lost.
TEST_F(WriteRecordTest, ChangeParkedWhileAnotherIsAppliedStaysParked)
{
    waitFor(manager.change(1, 100, FileValue {QStringLiteral("w/1")}, false));
    env.holdModify = true;
    // The task starts running at the call and is kept instead of awaited, so the test can act
    // while it is held inside modifyDocument().
    QCoro::Task<void> applying = manager.checkWriteRecordModify();
    ASSERT_TRUE(waitUntil([&] { return env.modified.size() == 1; }));

    // The author goes on typing into the same file while the engine still takes the first change.
    waitFor(manager.change(1, 100, FileValue {QStringLiteral("w/1")}, false));
    emit env.released();
    waitFor(std::move(applying));
    EXPECT_EQ(parked(), QStringLiteral("1::100::w/1"));

    // Without this the second check would wait for a signal that nobody emits.
    env.holdModify = false;
    waitFor(manager.checkWriteRecordModify());
    EXPECT_EQ(env.modified.size(), 2);
    EXPECT_FALSE(parked().has_value());
}

// Covers a missing path, an id that is no number and a lone id. Such values are left in place, not
// deleted, and do not reach the engine.
TEST_F(WriteRecordTest, MalformedOrOrphanedParkedChangesStay)
{
    for (const QString &value :
        {QStringLiteral("3::200"), QStringLiteral("x::200::p"), QStringLiteral("3")}) {
        waitFor(kv().setString(WriteRecordManager::modifyKey(5), value));
        waitFor(manager.checkWriteRecordModify());
        EXPECT_EQ(parked(), value);
    }
    env.documents.clear();
    waitFor(manager.change(3, 200, FileValue {QStringLiteral("w/3")}, false));
    waitFor(manager.checkWriteRecordModify());
    // A second pass shows that an orphaned change also survives repeated checks.
    waitFor(manager.checkWriteRecordModify());
    EXPECT_EQ(parked(), QStringLiteral("3::200::w/3"));
    EXPECT_TRUE(env.modified.isEmpty());
}

TEST_F(WriteRecordTest, RequestsDuringAReportFoldIntoExactlyOneMore)
{
    waitFor(kv().setInt(WriteRecordManager::reportKey(5), 1));
    env.holdReports = true;
    manager.requestReport();
    ASSERT_TRUE(manager.isReporting());
    manager.requestReport();
    manager.requestReport();
    EXPECT_EQ(env.reports.size(), 1);

    // The first report was started for record 1. When it ends it must not remove the key, which
    // now names record 2.
    waitFor(kv().setInt(WriteRecordManager::reportKey(5), 2)); // a newer day waits meanwhile
    emit env.released();
    ASSERT_TRUE(waitUntil([&] { return env.reports.size() == 2; }));
    // holdReports is still set, so the second report needs a signal of its own.
    emit env.released();
    ASSERT_TRUE(waitUntil([&] { return !manager.isReporting(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(env.reports.size(), 2);
    EXPECT_FALSE(pendingReport().has_value());
}

TEST_F(WriteRecordTest, FailedReportKeepsItsKeyAndAGoneRecordDropsIt)
{
    waitFor(kv().setInt(WriteRecordManager::reportKey(5), 1));
    env.failReports = true;
    manager.requestReport();
    ASSERT_TRUE(waitUntil([&] { return !manager.isReporting(); }));
    // A failure leaves the id in place, so a later request can send it again.
    EXPECT_EQ(pendingReport(), 1);

    env.logged = false; // an offline user reports nothing
    env.failReports = false;
    manager.requestReport();
    EXPECT_EQ(env.reports.size(), 1);

    env.logged = true;
    waitFor(kv().setInt(WriteRecordManager::reportKey(5), 77)); // no such record
    manager.requestReport();
    // Id 77 has no record, so its key is dropped without a report; keeping it would make every
    // later request fail in the same way.
    ASSERT_TRUE(waitUntil([&] { return !pendingReport().has_value(); }));
    EXPECT_EQ(env.reports.size(), 1);
}

TEST_F(WriteRecordTest, StartUpAppliesTheParkedChangeThenReportsWhenConnected)
{
    waitFor(manager.change(1, 100, FileValue {QStringLiteral("w/1")}, false));
    manager.enableCheckWriteRecordModify();
    // Waits for the manager to be idle as well, because the count rises before statReport() has
    // returned.
    ASSERT_TRUE(waitUntil([&] { return env.reports.size() == 1 && !manager.isReporting(); }));
    EXPECT_EQ(env.modified, QStringList {QStringLiteral("1|100|w/1")});
    EXPECT_FALSE(parked().has_value());

    // A report left over from an earlier run goes out once the network listener is on.
    waitFor(kv().setInt(WriteRecordManager::reportKey(5), 2));
    ASSERT_TRUE(waitUntil([&] { return env.reports.size() == 2 && !manager.isReporting(); }));
    EXPECT_FALSE(pendingReport().has_value());
}

#include "write_record_manager_test.moc"
