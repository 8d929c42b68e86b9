/*
 * Checks how the process moves between the guest's writer database (uid 0) and an account's, and
 * how it starts on a damaged file. The tests drive static state in WriterDatabaseUi: init opens a
 * database, masterSwitch replaces it and may keep the old guest one open, and migrateData then
 * moves that guest's data into the account or lets it go. A recording mover takes the place of the
 * real backup and restore, so the order of its calls can be compared as text. The damage tests
 * write broken bytes to a closed file, open it with init, and look at the files, the stored keys
 * and the notices left behind.
 */
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/recovery_notices.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each recording method notes its call before a failure flag is looked at, so a failed attempt is
// in the list too. Both failures are thrown inside coroutines and therefore reach the caller when
// the task is awaited.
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
        // The temporary QFile closes at the end of the statement and leaves a zero-byte file. That
        // is enough here, since only the file's existence is checked later.
        QFile(file).open(QIODevice::WriteOnly);
        co_return file;
    }
    QCoro::Task<void> recover(const QString &file) override
    {
        // The flag is taken at the moment of the call: "recover 1" means the snapshot was still on
        // disk when the restore began.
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

// The cid is fixed and has a unique index, so a second call on the same database could not add a
// second row.
void addDocument(WriterDatabaseUi &db)
{
    db.writerBasicDao().createDocuments({ColumnMap {{"cid", "c"}, {"type", 11}, {"change", -1}, {"chain", ""},
        {"size", 0}, {"conflict", 0}, {"level", 1}, {"changed", 0}, {"status", 0}}});
}

} // namespace

class WriterDatabaseSwitchTest : public TempHomeTest
{
protected:
    // The open databases are static and would otherwise carry over into the next test.
    void TearDown() override { WriterDatabaseUi::closeAll(); }
    QString guestFile() { return WriterDatabaseUi::pathFor(home(), 0); }
};

TEST_F(WriterDatabaseSwitchTest, EmptyGuestIsNotRetainedOnSignIn)
{
    WriterDatabaseUi::init(home(), 0);
    // The new uid comes first, the old one second. The result tells whether the old database was
    // kept open.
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
    // The message is compared as well, which EXPECT_THROW cannot do. FAIL returns from the test
    // rather than throwing, so the catch below does not swallow it.
    try {
        WriterDatabaseUi::getWriteDatabase(9);
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效创作数据库"));
    }
    // Account to account never retains, and the retained guest is closed first.
    addDocument(WriterDatabaseUi::db());
    // Database 5 holds a document by now, so the false result is not due to an empty database, as
    // it was for the empty guest.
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
    // With true as the second argument the guest is closed without one call to the mover.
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
    // The statistics are deleted last, after the restore has succeeded. The parentheses keep the
    // commas of the braced list from splitting the macro's arguments.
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
    // The retained guest is what the next migrateData works on; without it the second try would do
    // nothing.
    ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_TRUE(QFile::exists(guestFile()));

    // The next try fails in the restore: the snapshot it wrote does not stay in the cache.
    mover.failSnapshot = false;
    mover.failRecover = true;
    EXPECT_THROW(waitFor(WriterDatabaseUi::migrateData(mover)), AppException);
    // The list covers both tries: the first entry is the failed snapshot, the other two are the
    // second try. No "box 0" follows, so a failed restore leaves the guest's statistics alone.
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
    // The document added before the sign-in is counted, which shows that the old guest file was
    // opened and not a new one.
    EXPECT_EQ(WriterDatabaseUi::db().writerBasicDao().count(), 1);
}

namespace {

// A writer database of the uid with a document, its log folded back into the file when it closes.
void makeDatabase(const QString &dataDir, std::int64_t uid)
{
    // A separate object from the static ones. Its destructor runs before the function returns, so
    // the caller can then rewrite the file.
    WriterDatabaseUi db(dataDir, uid);
    addDocument(db);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one. Two damage cases cut the
    // file to zero bytes, and without the marker a missing ".corrupt" file would compare equal to
    // them.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

class WriterDatabaseDamageTest : public WriterDatabaseSwitchTest
{
protected:
    void SetUp() override
    {
        // The temporary home has to be set up before the key store is opened on it.
        WriterDatabaseSwitchTest::SetUp();
        waitFor(kv().preInit(home()));
    }
};

// A database that is damaged at the start (cut to nothing, a page garbled, cut short, a garbled
// header) is never taken for an empty shelf or written over: it is kept aside with the account's
// sync files, an empty one takes its place, the account's place in the sync history starts again
// (so the cloud sends its books back), and the author is told once where the file went.
TEST_F(WriterDatabaseDamageTest, ADamagedDatabaseIsKeptAsideAndTold)
{
    struct Case
    {
        const char *name;
        std::int64_t uid;
        std::function<QByteArray(QByteArray)> damage; // the file's bytes, damaged
    } cases[] = {
        {"cut to nothing", 5, [](const QByteArray &) { return QByteArray(); }},
        {"a garbled page", 5,
            [](QByteArray bytes) {
                // Bytes 8192 to 8703 are overwritten with the same number of bytes, so the file
                // keeps its size and its header and only the content is wrong.
                bytes.replace(2 * 4096, 512, QByteArray(512, '\xA5'));
                return bytes;
            }},
        {"cut short", 5, [](const QByteArray &bytes) { return bytes.left(3 * 4096); }},
        {"a garbled header", 5,
            [](QByteArray bytes) {
                // An SQLite file begins with a fixed 16-byte signature; the rest of the file stays
                // intact.
                bytes.replace(0, 16, QByteArray(16, 'x'));
                return bytes;
            }},
        {"the guest's, cut to nothing", 0, [](const QByteArray &) { return QByteArray(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, because several use uid 5 and would otherwise find the
        // files of the case before.
        const QString folder = path(QString::fromUtf8(c.name));
        const QString file = WriterDatabaseUi::pathFor(folder, c.uid);
        makeDatabase(folder, c.uid);
        // More than 16384 bytes are needed for the damage to be real: the garbled range then lies
        // inside the file, and cutting to 12288 bytes does shorten it.
        ASSERT_GT(QFileInfo(file).size(), 4 * 4096) << "pages enough to garble one";
        const QByteArray damaged = c.damage(readAll(file));
        writeAll(file, damaged);
        const QString documents = QDir(folder).filePath(QStringLiteral("document/%1").arg(c.uid));
        ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/attr")));
        writeAll(documents + QStringLiteral("/attr/1.attr"), "history");
        // The key store is shared by all cases, so the keys are set again each time. The checks
        // below ask only whether a key exists, not for its number.
        waitFor(kv().setInts({{QStringLiteral("sequence:%1").arg(c.uid), 42},
            {QStringLiteral("cloudSize:%1").arg(c.uid), 4096},
            {QStringLiteral("compress:%1").arg(c.uid), 1}}));

        WriterDatabaseUi::init(folder, c.uid);
        EXPECT_EQ(WriterDatabaseUi::db().uid(), c.uid);
        EXPECT_EQ(WriterDatabaseUi::db().writerBasicDao().count(), 0) << "a new, empty database";
        EXPECT_EQ(readAll(file + QStringLiteral(".corrupt")), damaged) << "kept aside as it was";
        EXPECT_EQ(readAll(documents + QStringLiteral(".corrupt/attr/1.attr")), "history");
        EXPECT_FALSE(QFileInfo::exists(documents));
        const bool account = c.uid > 0;
        // For uid 5 this key and the next must be gone; for the guest, uid 0, both stay.
        EXPECT_EQ(kv().containsKey(QStringLiteral("sequence:%1").arg(c.uid)), !account);
        EXPECT_EQ(kv().containsKey(QStringLiteral("cloudSize:%1").arg(c.uid)), !account);
        EXPECT_TRUE(kv().containsKey(QStringLiteral("compress:%1").arg(c.uid))) << "a preference stays";
        // Taking the notices also empties the list, so the check after the second start sees only
        // what that start adds.
        const QList<RecoveryNotice> notices = RecoveryNotices::take();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(
            notices.first().what.contains(QDir::toNativeSeparators(file + QStringLiteral(".corrupt"))))
            << notices.first().what.toStdString();
        // The advice mentions the cloud for an account and leaves it out for the guest.
        EXPECT_EQ(notices.first().todo.contains(QStringLiteral("云端")), account);
        WriterDatabaseUi::closeAll();

        // The next start opens the new database as it is, and says nothing.
        WriterDatabaseUi::init(folder, c.uid);
        EXPECT_TRUE(RecoveryNotices::isEmpty());
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".corrupt.1")));
        WriterDatabaseUi::closeAll();
    }
}

// A sound database opens as it was, without a word, and the check it passed leaves its rows alone.
TEST_F(WriterDatabaseDamageTest, ASoundDatabaseOpensAsItWas)
{
    makeDatabase(home(), 5);
    WriterDatabaseUi::init(home(), 5);
    // One row shows that the file itself was opened; a replacement would count 0, as in the damage
    // cases.
    EXPECT_EQ(WriterDatabaseUi::db().writerBasicDao().count(), 1);
    EXPECT_TRUE(RecoveryNotices::isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WriterDatabaseUi::pathFor(home(), 5) + QStringLiteral(".corrupt")));
}
