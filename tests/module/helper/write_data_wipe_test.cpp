/*
 * Fills the local stores of two accounts, wipes one and checks both sides. The wiped account must
 * end with a fresh, open database and without its box file and document folder, while its
 * neighbour keeps everything. What happens to the sync state depends on the uid: an account above
 * 0 has its checkout reset, and the guest has its documents reloaded instead. The two sync hooks
 * are replaced by counters, so no sync engine runs.
 */
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/helper/write_data_wipe.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct WipeCase
{
    const char *name;
    qint64 uid;
};

void PrintTo(const WipeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The wipe over real stores: a writer database with a table of its own, a statistics box, the sync
// engine's folder and counters, and the same things of another account that must survive.
class WriteDataWipeTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<WipeCase>
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        dataDir = path(QStringLiteral("data"));
        QDir().mkpath(dataDir);
        storage().setFolders(dataDir, path(QStringLiteral("cache")), std::nullopt);
        waitFor(kv().preInit(dataDir));
        Dataset::init(dataDir);
        auto &services = AppServices::instance();
        // Both hooks capture this fixture and are held by the process-wide services, which is why
        // TearDown clears them.
        services.syncResetCheckout = [this](qint64 uid) -> QCoro::Task<> {
            resets << uid;
            co_return;
        };
        services.syncReloadDocuments = [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
    }
    void TearDown() override
    {
        // Closes the databases before the fixture's folder goes away.
        WriterDatabaseUi::closeAll();
        AppServices::instance().clear();
        waitFor(kv().waitForWrites());
    }

    // Everything the account `uid` keeps locally.
    void fill(qint64 uid)
    {
        WriterDatabaseUi::init(dataDir, uid);
        // A table that the program's own schema lacks. If it is gone, the database was really made
        // anew; if it is there, the old one survived.
        WriterDatabaseUi::db().database().exec(QStringLiteral("CREATE TABLE wipe_marker (x INTEGER)"));
        // Leaves no database open, so the second fill starts like the first and the test chooses
        // which account is current.
        WriterDatabaseUi::closeAll();
        // Opening and closing the box is enough to leave its file on disk, which is what the test
        // looks for.
        Dataset::closeBox(Dataset::openBox(box(uid)));
        QDir().mkpath(documents(uid) + QStringLiteral("/dat"));
        QFile change(documents(uid) + QStringLiteral("/dat/1.dat"));
        ASSERT_TRUE(change.open(QIODevice::WriteOnly));
        change.write("change");
        for (const QString &key : counters(uid))
            waitFor(kv().setInt(key, 7));
    }
    static QString box(qint64 uid) { return QStringLiteral("calendar_") + QString::number(uid); }
    static QString boxFile(qint64 uid)
    {
        return QDir(Dataset::folder()).filePath(box(uid) + QStringLiteral(".box"));
    }
    QString documents(qint64 uid) const
    {
        return dataDir + QStringLiteral("/document/") + QString::number(uid);
    }
    static QStringList counters(qint64 uid)
    {
        const QString id = QString::number(uid);
        return {QStringLiteral("sequence:") + id, QStringLiteral("deletedSize:") + id,
            QStringLiteral("cloudSize:") + id};
    }
    bool hasMarker(qint64 uid)
    {
        // Opens a database object of its own, so the account that is current stays current.
        WriterDatabaseUi other(dataDir, uid);
        return other.database().tableExists(QStringLiteral("wipe_marker"));
    }

    QString dataDir;
    QList<qint64> resets;
    int reloads = 0;
};

TEST_P(WriteDataWipeTest, LeavesTheAccountAnEmptyDatabaseAndTouchesNoOtherAccount)
{
    const qint64 uid = GetParam().uid;
    // The neighbouring uid, 1 for the guest and 43 for account 42.
    const qint64 other = uid + 1;
    fill(uid);
    fill(other);
    // The wipe starts with this account's database in use, as in the running program, so it has to
    // close and reopen it.
    WriterDatabaseUi::init(dataDir, uid);

    waitFor(WriteDataWipe::swipeWriteData(uid));

    EXPECT_EQ(WriterDatabaseUi::db().uid(), uid);
    EXPECT_FALSE(WriterDatabaseUi::db().database().tableExists(QStringLiteral("wipe_marker")));
    // The new file must already carry the current schema version, not merely exist.
    EXPECT_EQ(WriterDatabaseUi::db().database().userVersion(), WriterDatabaseUi::version);
    EXPECT_NE(WriterDatabaseUi::indexes(), nullptr);
    EXPECT_FALSE(QFile::exists(boxFile(uid)));
    EXPECT_FALSE(QDir(documents(uid)).exists());
    // The counters go only for a real account; for uid 0 they are expected to be still there.
    for (const QString &key : counters(uid))
        EXPECT_EQ(kv().containsKey(key), uid == 0) << key.toStdString();
    // For 42 this means one reset with 42 and no reload; for 0 no reset and one reload.
    EXPECT_EQ(resets, uid > 0 ? QList<qint64> {uid} : QList<qint64> {});
    EXPECT_EQ(reloads, uid > 0 ? 0 : 1);

    EXPECT_TRUE(hasMarker(other));
    EXPECT_TRUE(QFile::exists(boxFile(other)));
    EXPECT_TRUE(QFile::exists(documents(other) + QStringLiteral("/dat/1.dat")));
    for (const QString &key : counters(other))
        EXPECT_TRUE(kv().containsKey(key));
}

INSTANTIATE_TEST_SUITE_P(Accounts, WriteDataWipeTest,
    ::testing::Values(WipeCase {"Guest", 0}, WipeCase {"Account", 42}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
