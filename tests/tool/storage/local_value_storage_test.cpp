/*
 * Exercises LocalValueStorage on a folder in a temporary home, with changes made through one store
 * and checked through a second store opened on the same folder. A change is visible in memory at
 * once and returns a task that yields true when the file holding it is on the disk, false when the
 * write failed. Failures come from a file size limit, from permissions, from a plain file standing
 * where the folder should be, or from HeldWrites, which replaces the store's file writer and
 * pauses its first write. Planted files cover moved key names and damaged contents.
 */
#include "testkit/file_size_limit.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "testkit/without_root.h"
#include "tool/storage/local_value_storage.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace {

class LocalValueStorageTest : public TempHomeTest
{
protected:
    // The base set-up comes first because home() names the folder the store is opened on. Waiting
    // for preInit matters too: reading a store that is not open throws AppException.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(store.preInit(home()));
    }

    // A second store opened on the same folder sees only what reached the disk.
    std::unique_ptr<LocalValueStorage> reopen()
    {
        // The fixture's own store stays open beside this one, so both work on the same file. Tests
        // use the returned store to tell a value on the disk from one that is only in memory.
        auto other = std::make_unique<LocalValueStorage>();
        waitFor(other->preInit(home()));
        return other;
    }

    // Gives back a marker instead of an empty array when the file cannot be opened, so a
    // comparison never mistakes an unreadable file for an empty one.
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    // Replaces the store's file with the given bytes. The QFile closes at the end of the scope,
    // which flushes it, so a store opened afterwards sees the whole content. The fixture's store
    // was opened earlier, so tests that plant a file look at it through reopen().
    void writeFile(const QByteArray &bytes)
    {
        QFile file(path(LocalValueStorage::fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    LocalValueStorage store;
};

// A store's file writes, counted: the first is held on the writer thread until let go, and those
// after it fail with `failure` when one is given (a full disk), else reach the disk.
class HeldWrites
{
public:
    // An empty `failure` means that the writes after the first go to the disk as well.
    explicit HeldWrites(QString failure)
        : _failure(std::move(failure))
    { }

    // The returned function keeps a pointer to this object, so the HeldWrites has to outlive the
    // store that uses it. Its result is the error text, and an empty text counts as success.
    LocalValueStorage::FileWriter writer()
    {
        return [this](const QString &path, const QByteArray &bytes) {
            std::unique_lock lock(_mutex);
            // The number is copied while the lock is held, so the choice made after unlocking
            // depends on this call's own place and not on a count that may have moved on.
            const int write = ++_count;
            if (write == 1) {
                // Set before the notification and kept true, so waitUntilHeld() returns even when
                // it is called after the writer has stopped here. The wait gives up the mutex
                // while it blocks; otherwise release() could never set its flag.
                _held = true;
                _changed.notify_all();
                _changed.wait(lock, [this] { return _released; });
            }
            // The file is written without the lock, so count() need not wait for the disk.
            // `_failure` is const and can be read unlocked.
            lock.unlock();
            if (write > 1 && !_failure.isEmpty())
                return _failure;
            return SafeSave::write(path, bytes);
        };
    }

    // Blocks the calling thread without running its event loop and without a time limit. Call it
    // only after a change has been made on the store, since that change starts the write being
    // waited for.
    void waitUntilHeld()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _held; });
    }

    void release()
    {
        {
            // The flag changes under the mutex so that the writer cannot miss it between testing
            // its condition and going to sleep. The notification follows after unlocking, when the
            // woken thread can take the mutex straight away.
            const std::lock_guard lock(_mutex);
            _released = true;
        }
        _changed.notify_all();
    }

    // Counts writes that were started, so the held one and those that end in `failure` are
    // included.
    int count()
    {
        const std::lock_guard lock(_mutex);
        return _count;
    }

private:
    const QString _failure;
    // Guards `_count`, `_held` and `_released`, which the test thread and the writer thread share.
    std::mutex _mutex;
    // Serves both directions: the test waits for `_held` and the writer for `_released`. Each wait
    // tests its own flag, so a wake-up meant for the other side does no harm.
    std::condition_variable _changed;
    int _count = 0;
    bool _held = false;
    bool _released = false;
};

} // namespace

TEST_F(LocalValueStorageTest, EveryTypeSurvivesAReopen)
{
    // 1LL << 40 is 1099511627776, which does not fit in 32 bits, so a narrower integer anywhere on
    // the way to the disk and back would show.
    EXPECT_TRUE(waitFor(store.setInt(QStringLiteral("i"), 1LL << 40)));
    EXPECT_TRUE(waitFor(store.setBool(QStringLiteral("b"), true)));
    EXPECT_TRUE(waitFor(store.setDouble(QStringLiteral("d"), 2.0)));
    EXPECT_TRUE(waitFor(store.setString(QStringLiteral("s"), QStringLiteral("第一章"))));
    // A list with an empty last entry and, on the next line, a list with no entries must stay
    // different from each other: the first reads back with two elements, the second with none.
    EXPECT_TRUE(waitFor(store.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()})));
    EXPECT_TRUE(waitFor(store.setStringList(QStringLiteral("empty"), {})));

    auto other = reopen();
    EXPECT_EQ(other->getInt(QStringLiteral("i")), 1LL << 40);
    EXPECT_EQ(other->getBool(QStringLiteral("b")), true);
    EXPECT_EQ(other->getDouble(QStringLiteral("d")), 2.0); // stays a real, not an integer
    EXPECT_EQ(other->getString(QStringLiteral("s")), QStringLiteral("第一章"));
    EXPECT_EQ(other->getStringList(QStringLiteral("l")), QStringList({QStringLiteral("a"), QString()}));
    EXPECT_EQ(other->getStringList(QStringLiteral("empty")), QStringList());
    // Keys come back in the order they were first set, also after reading the file again.
    EXPECT_EQ(other->keys(), QStringList({"i", "b", "d", "s", "l", "empty"}));
}

TEST_F(LocalValueStorageTest, RealsWithoutAFiniteValueSurviveAReopen)
{
    // JSON has no number for infinity or NaN, so these need a form of their own in the file.
    // 1e-300 and 0.1 check that ordinary reals lose no digits as text.
    const double reals[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -0.0, 1e-300, 0.1};
    for (size_t i = 0; i < std::size(reals); ++i)
        EXPECT_TRUE(waitFor(store.setDouble(QString::number(i), reals[i])));
    auto other = reopen();
    for (size_t i = 0; i < std::size(reals); ++i) {
        const std::optional<double> read = other->getDouble(QString::number(i));
        ASSERT_TRUE(read.has_value()) << reals[i];
        // NaN is not equal to itself, so EXPECT_EQ would fail here even for a correct read.
        if (std::isnan(reals[i]))
            EXPECT_TRUE(std::isnan(*read));
        else
            EXPECT_EQ(*read, reals[i]);
    }
}

TEST_F(LocalValueStorageTest, WrittenValueIsVisibleBeforeTheWriteCompletes)
{
    // The task is kept and not awaited yet, so the read on the next line can run while the write
    // is still under way. It is awaited at the end to learn that the write succeeded.
    auto pending = store.setString(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(waitFor(std::move(pending)));
}

// Types are strict in both directions: the integer 3 is not turned into a real, a bool or text. An
// optional read throws too, because its default stands in for a missing key and not for a value of
// another type.
TEST_F(LocalValueStorageTest, ReadingWithAnotherTypeFails)
{
    waitFor(store.setInt(QStringLiteral("n"), 3));
    EXPECT_THROW(store.getString(QStringLiteral("n")), ValueTypeError);
    EXPECT_THROW(store.getBool(QStringLiteral("n")), ValueTypeError);
    EXPECT_THROW(store.getDouble(QStringLiteral("n")), ValueTypeError);
    EXPECT_THROW(store.optStringList(QStringLiteral("n")), ValueTypeError);
    // Writing another type replaces the value.
    waitFor(store.setString(QStringLiteral("n"), QStringLiteral("x")));
    EXPECT_EQ(store.getString(QStringLiteral("n")), QStringLiteral("x"));
    EXPECT_THROW(store.getInt(QStringLiteral("n")), ValueTypeError);
}

TEST_F(LocalValueStorageTest, OptionalReadsUseDefaultsAndSaveOnlyWhenAsked)
{
    EXPECT_EQ(store.optInt(QStringLiteral("a")), 0);
    EXPECT_FALSE(store.containsKey(QStringLiteral("a")));
    // The third argument asks for the default to be stored. From here on the key exists with 5,
    // which is why the later read with default 9 still gives 5.
    EXPECT_EQ(store.optInt(QStringLiteral("a"), 5, true), 5);
    EXPECT_TRUE(store.containsKey(QStringLiteral("a")));
    EXPECT_EQ(store.optInt(QStringLiteral("a"), 9), 5);

    EXPECT_EQ(store.optBool(QStringLiteral("b")), false);
    EXPECT_EQ(store.optString(QStringLiteral("s")), QString());
    EXPECT_EQ(store.optStringList(QStringLiteral("l")), QStringList());
    EXPECT_EQ(store.optDouble(QStringLiteral("d"), 1.5), 1.5);
    EXPECT_FALSE(store.containsKey(QStringLiteral("d")));
    EXPECT_EQ(store.optString(QStringLiteral("s"), QStringLiteral("x"), true), QStringLiteral("x"));
    EXPECT_EQ(store.getString(QStringLiteral("s")), QStringLiteral("x"));
}

TEST_F(LocalValueStorageTest, OldKeyNamesAreMovedOnce)
{
    // Each value in the file sits in an object whose single member names its type, such as
    // {"int":12}. This is the form the planted files must follow to be read.
    writeFile(R"({"version":1,"values":{
        "master_uid":{"int":12},
        "keyKeepRecent":{"bool":true},
        "web_dav_config":{"string":"{}"},
        "auto_backup_duration":{"int":30}}})");
    // Opening does the move. `master_uid` is taken away once its value is under `MasterUid`, while
    // `keyKeepRecent` stays beside its new name. The missing `master_uid` then tells the next
    // start that the move is done; without that sign the old `keyKeepRecent` would overwrite the
    // newer false below.
    auto migrated = reopen();
    EXPECT_EQ(migrated->getInt(QStringLiteral("MasterUid")), 12);
    EXPECT_EQ(migrated->getBool(QStringLiteral("KeepRecent")), true);
    EXPECT_EQ(migrated->getString(QStringLiteral("WebDavConfig")), QStringLiteral("{}"));
    EXPECT_EQ(migrated->getInt(QStringLiteral("AutoSnapshotDuration")), 30);
    EXPECT_FALSE(migrated->containsKey(QStringLiteral("master_uid")));
    EXPECT_TRUE(migrated->containsKey(QStringLiteral("keyKeepRecent")));
    // An old key that the file lacks produces no new key, so no default is stored in its place.
    EXPECT_FALSE(migrated->containsKey(QStringLiteral("EditorBackground")));

    // A later change of the new key is not undone by a second start.
    waitFor(migrated->setBool(QStringLiteral("KeepRecent"), false));
    auto again = reopen();
    EXPECT_EQ(again->getBool(QStringLiteral("KeepRecent")), false);
    EXPECT_FALSE(again->containsKey(QStringLiteral("master_uid")));
}

// The presence of `master_uid` decides whether a file is moved at all: here another old key is
// present without it, and that key is not copied.
TEST_F(LocalValueStorageTest, WithoutTheOldUidNothingMoves)
{
    writeFile(R"({"version":1,"values":{"keyKeepRecent":{"bool":true}}})");
    auto other = reopen();
    EXPECT_FALSE(other->containsKey(QStringLiteral("KeepRecent")));
}

// The match on the key is case-sensitive, so `Cache` stays although it differs from the removed
// keys' beginning only in its capital. Memory and disk are both checked.
TEST_F(LocalValueStorageTest, ClearCacheRemovesOnlyLowerCaseCacheKeys)
{
    waitFor(store.setString(QStringLiteral("cacheDefaultName"), QStringLiteral("房间")));
    waitFor(store.setString(QStringLiteral("cacheDefaultIntro"), QStringLiteral("介绍")));
    waitFor(store.setInt(QStringLiteral("MasterUid"), 3));
    waitFor(store.setBool(QStringLiteral("Cache"), true));
    waitFor(store.clearCache());
    EXPECT_EQ(store.keys(), QStringList({"MasterUid", "Cache"}));
    EXPECT_EQ(reopen()->keys(), QStringList({"MasterUid", "Cache"}));
}

TEST_F(LocalValueStorageTest, RemoveAndClearAllReachTheDisk)
{
    waitFor(store.setInt(QStringLiteral("a"), 1));
    waitFor(store.setInt(QStringLiteral("b"), 2));
    EXPECT_TRUE(waitFor(store.remove(QStringLiteral("a"))));
    EXPECT_EQ(reopen()->keys(), QStringList({"b"}));
    EXPECT_TRUE(waitFor(store.clearAll()));
    EXPECT_TRUE(reopen()->keys().isEmpty());
}

TEST_F(LocalValueStorageTest, SeveralIntegersReachTheDiskTogetherOrNotAtAll)
{
    ASSERT_TRUE(waitFor(store.setInt(QStringLiteral("sequence:5"), 3)));
    ASSERT_TRUE(waitFor(store.setString(QStringLiteral("cloudSize:5"), QStringLiteral("old type"))));
    {
        // The limit lasts as long as this object, so the block ends before the write that has to
        // succeed. active() is asserted first, since without a working limit the failed write
        // below would prove nothing.
        FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(
            waitFor(store.setInts({{QStringLiteral("sequence:5"), 4}, {QStringLiteral("cloudSize:5"), 90}})));
    }
    // Read from the disk through a new store, because the fixture's store keeps values in memory
    // even when their write failed. Neither integer may have arrived alone.
    auto before = reopen();
    EXPECT_EQ(before->getInt(QStringLiteral("sequence:5")), 3);
    EXPECT_EQ(before->getString(QStringLiteral("cloudSize:5")), QStringLiteral("old type"));

    EXPECT_TRUE(waitFor(store.setInts({{QStringLiteral("sequence:5"), 4}, {QStringLiteral("cloudSize:5"), 90},
        {QStringLiteral("new"), 1LL << 40}})));
    EXPECT_EQ(store.getInt(QStringLiteral("cloudSize:5")), 90); // another type is replaced
    auto after = reopen();
    EXPECT_EQ(after->getInt(QStringLiteral("sequence:5")), 4);
    EXPECT_EQ(after->getInt(QStringLiteral("cloudSize:5")), 90);
    EXPECT_EQ(after->getInt(QStringLiteral("new")), 1LL << 40);
    // Replacing the text under `cloudSize:5` by an integer keeps the key's place: it is still
    // second, and `new` goes to the end.
    EXPECT_EQ(after->keys(), QStringList({"sequence:5", "cloudSize:5", "new"}));
}

TEST_F(LocalValueStorageTest, ChangesMadeWhileWritesWaitReachTheDiskInTheirOrder)
{
    // Many changes before any write ends: each completes only once a file holding it is on the
    // disk, and the last change of a key wins.
    std::vector<QCoro::Task<bool>> writes;
    // Makes 80 changes without awaiting any of them, so many are waiting at once. `last` is set 40
    // times and must end at 39.
    for (int n = 0; n < 40; ++n) {
        writes.push_back(store.setInt(QStringLiteral("k%1").arg(n), n));
        writes.push_back(store.setInt(QStringLiteral("last"), n));
    }
    // `k0` was set in the first round, so this removal has to be applied after it. If the order
    // were lost, the key would be back in the file.
    writes.push_back(store.remove(QStringLiteral("k0")));
    for (QCoro::Task<bool> &write : writes)
        EXPECT_TRUE(waitFor(std::move(write)));
    auto after = reopen();
    EXPECT_EQ(after->getInt(QStringLiteral("last")), 39);
    EXPECT_FALSE(after->containsKey(QStringLiteral("k0")));
    for (int n = 1; n < 40; ++n)
        EXPECT_EQ(after->getInt(QStringLiteral("k%1").arg(n)), n) << n;
    // The store's file is the only one left, so none of the writes leaves a temporary file behind.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList {LocalValueStorage::fileName});
}

TEST_F(LocalValueStorageTest, ChangesWaitingForAFailedWriteAllFail)
{
    ASSERT_TRUE(waitFor(store.setInt(QStringLiteral("kept"), 1)));
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        // The second change is made without awaiting the first. Both are awaited inside the block,
        // because a write running after the limit is lifted could succeed.
        auto first = store.setInt(QStringLiteral("a"), 1);
        auto second = store.setInt(QStringLiteral("b"), 2);
        EXPECT_FALSE(waitFor(std::move(first)));
        EXPECT_FALSE(waitFor(std::move(second)));
    }
    EXPECT_EQ(reopen()->keys(), QStringList {"kept"});
}

// Changes made while a write runs share the next write; each completes with that write, and when it
// fails, every change it carried fails while the one written before stays on the disk.
TEST_F(LocalValueStorageTest, ChangesMadeWhileAWriteRunsShareTheNextOne)
{
    struct Case
    {
        const char *name;
        QString failure;
    };
    const Case cases[] = {
        {"shared write reaches the disk", QString()},
        {"shared write fails", QStringLiteral("No space left on device")},
    };
    int folder = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the second does not start with the keys the first one wrote.
        const QString dir = path(QStringLiteral("case%1").arg(++folder));
        // Declared before the store, so it is destroyed after it and the writer's pointer stays
        // valid for the store's whole life.
        HeldWrites writes(c.failure);
        LocalValueStorage held(writes.writer());
        waitFor(held.preInit(dir));
        auto first = held.setInt(QStringLiteral("first"), 1);
        // From here the first write is running with only `first` in it. Without this wait the next
        // two changes might still join that write, and the expected count of two would not be
        // certain.
        writes.waitUntilHeld();
        auto second = held.setInt(QStringLiteral("second"), 2);
        auto third = held.setString(QStringLiteral("third"), QStringLiteral("第三"));
        writes.release();
        EXPECT_TRUE(waitFor(std::move(first)));
        const bool shared = c.failure.isEmpty();
        EXPECT_EQ(waitFor(std::move(second)), shared);
        EXPECT_EQ(waitFor(std::move(third)), shared);
        // The count is two in both cases: the held write and one more for `second` and `third`
        // together, whether or not that one succeeds.
        EXPECT_EQ(writes.count(), 2) << "the second and third change share one write";

        LocalValueStorage after;
        waitFor(after.preInit(dir));
        EXPECT_EQ(after.keys(), shared ? QStringList({"first", "second", "third"}) : QStringList {"first"});
    }
}

TEST_F(LocalValueStorageTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Three kinds of damage: JSON that breaks off, valid JSON that is an array and not an object,
    // and a file with no bytes.
    const QByteArray damaged[] = {
        "{\"version\":1,\"values\":{\"a\":{\"int\":1}", // cut short by a crash of an older writer
        "[1,2,3]",
        "",
    };
    for (const QByteArray &bytes : damaged) {
        // Frees the name used in the round before. A damaged file found while that name is taken
        // is kept under another one, and the check below would then read the wrong file.
        QFile::remove(path(LocalValueStorage::fileName + QStringLiteral(".corrupt")));
        writeFile(bytes);
        auto other = reopen();
        EXPECT_TRUE(other->keys().isEmpty()) << bytes.constData();
        QFile aside(path(LocalValueStorage::fileName + QStringLiteral(".corrupt")));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_TRUE(waitFor(other->setInt(QStringLiteral("x"), 1)));
        EXPECT_EQ(reopen()->getInt(QStringLiteral("x")), 1);
    }
}

TEST_F(LocalValueStorageTest, WriteFailureIsReportedButTheValueStaysInMemory)
{
    LocalValueStorage blocked;
    // The store's folder is a file, so nothing can be written below it.
    QFile blocker(path(QStringLiteral("blocker")));
    // Opening for writing creates the file, which then occupies the path where the store expects
    // its folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    waitFor(blocked.preInit(path(QStringLiteral("blocker"))));
    EXPECT_FALSE(waitFor(blocked.setInt(QStringLiteral("k"), 7)));
    EXPECT_EQ(blocked.getInt(QStringLiteral("k")), 7);
}

TEST_F(LocalValueStorageTest, FullDiskKeepsTheLastGoodFile)
{
    ASSERT_TRUE(waitFor(store.setString(QStringLiteral("MasterUid"), QStringLiteral("uid-8"))));
    const QByteArray before = readFile(path(LocalValueStorage::fileName));
    ASSERT_FALSE(before.isEmpty());
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(waitFor(store.setString(QStringLiteral("WindowSize"), QStringLiteral("1036.0x729.0"))));
    }
    // The comparison is byte for byte, so the failed write must not have shortened or rewritten
    // the earlier file.
    EXPECT_EQ(readFile(path(LocalValueStorage::fileName)), before);
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList {LocalValueStorage::fileName})
        << "no half-written temporary file is left behind";
    EXPECT_EQ(reopen()->getString(QStringLiteral("MasterUid")), QStringLiteral("uid-8"));
    // Once there is room again, the next write carries every value.
    EXPECT_TRUE(waitFor(store.setInt(QStringLiteral("k"), 1)));
    EXPECT_EQ(reopen()->getString(QStringLiteral("WindowSize")), QStringLiteral("1036.0x729.0"));
}

TEST_F(LocalValueStorageTest, EveryDamagedFileIsKeptUnderItsOwnName)
{
    const QByteArray first(3000, '{');
    const QByteArray second = "not json at all";
    writeFile(first);
    // Opening is enough to move the damaged file aside; the returned store is not needed. The
    // second damaged file must not replace the first one kept.
    reopen();
    writeFile(second);
    reopen();
    QStringList asides
        = QDir(home()).entryList({LocalValueStorage::fileName + QStringLiteral(".corrupt*")}, QDir::Files);
    ASSERT_EQ(asides.size(), 2) << asides.join(u',').toStdString();
    QList<QByteArray> kept;
    for (const QString &name : asides)
        kept.append(readFile(path(name)));
    // Looks for the contents in either file, so the test does not depend on which name each one
    // was given.
    EXPECT_TRUE(kept.contains(first));
    EXPECT_TRUE(kept.contains(second));
}

TEST_F(LocalValueStorageTest, UnreadableFileIsLeftAloneAndNeverOverwritten)
{
    ASSERT_TRUE(waitFor(store.setString(QStringLiteral("MasterUid"), QStringLiteral("uid-8"))));
    const QString file = path(LocalValueStorage::fileName);
    const QByteArray good = readFile(file);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // In the first case the folder stays open to other users, so that the permissions of the file
    // alone prevent the read.
    const auto everyone = owner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Case
    {
        const char *name;
        QFileDevice::Permissions folder;
        QFileDevice::Permissions file;
    } cases[] = {
        {"file without read permission", everyone, QFileDevice::WriteOwner | QFileDevice::WriteOther},
        {"folder closed to this user", QFileDevice::Permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner},
    };
    for (const Case &c : cases) {
        QFile::setPermissions(home(), c.folder);
        QFile::setPermissions(file, c.file);
        std::unique_ptr<LocalValueStorage> other;
        {
            // Root may read files whatever their permissions say, so the store is opened without
            // those rights. The scope ends before the write below, which must fail even with the
            // rights the test started with: a store that could not read its file refuses to
            // replace it.
            WithoutRoot unprivileged;
            ASSERT_TRUE(unprivileged.holds());
            other = std::make_unique<LocalValueStorage>();
            waitFor(other->preInit(home()));
        }
        EXPECT_TRUE(other->isOpen()) << c.name;
        EXPECT_FALSE(other->getString(QStringLiteral("MasterUid")).has_value()) << c.name;
        // Defaults in memory, but the author's file is not replaced by them.
        EXPECT_FALSE(waitFor(other->setInt(QStringLiteral("k"), 1))) << c.name;
        // The folder comes first, since a file cannot be reached through a closed folder. Both are
        // restored before the content is compared and before the next case runs.
        QFile::setPermissions(home(), owner);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readFile(file), good) << c.name;
        EXPECT_TRUE(QDir(home()).entryList({QStringLiteral("*.corrupt*")}, QDir::Files).isEmpty()) << c.name;
    }
}

// A store that was never given a folder throws instead of answering as if it were empty.
TEST(LocalValueStorageClosedTest, UseBeforeOpeningFails)
{
    LocalValueStorage closed;
    EXPECT_THROW(closed.getInt(QStringLiteral("k")), AppException);
    EXPECT_THROW(closed.containsKey(QStringLiteral("k")), AppException);
}
