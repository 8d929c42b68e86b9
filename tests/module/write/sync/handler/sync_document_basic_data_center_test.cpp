/*
 * Checks document records and per-user sync values as they pass between coroutines on a worker,
 * the SQLite `document` table and the settings store. A test hands a coroutine to `onWorker`, gets
 * a plain value or struct back and asserts on it afterwards, often comparing with the table or the
 * store directly. `failureOnWorker` serves the tasks expected to throw and yields the message as
 * text. The record test works in sequence: the ids that creation writes back drive the later
 * reads, changes and the deletion. The last test breaks the settings file on disk and then
 * restores it, so its steps depend on their order.
 */
#include "module/write/sync/handler/sync_data_center_fixture.h"
#include "module/write/sync/handler/sync_document_basic_data_center.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

class SyncDocumentBasicDataCenterTest : public SyncDataCenterFixture
{
};

namespace {

// The id is left unset, because `createDocuments` writes it into the record. The default change of
// -1 is what makes a record count as waiting for upload in the paging test.
DocumentSpecialClient record(const QString &cid, int type = 14, qint64 change = -1, int level = 4)
{
    DocumentSpecialClient client;
    client.cid = cid;
    client.type = type;
    client.change = change;
    client.level = level;
    client.chain = QStringLiteral("1:-1");
    return client;
}

// Pads the decimal number with zeros to 32 characters, so different numbers give different cids:
// `cid(2)` is 31 zeros followed by a 2.
QString cid(int n)
{
    return QStringLiteral("%1").arg(n, 32, 10, QLatin1Char('0'));
}

// Carries the four values out of the worker in one piece. The deleted size is not among them, so
// the test that sets it reads it from the store by key.
struct Values
{
    std::int64_t sequence, cloudSize;
    bool compress, manual;
};

// On the worker: the four per-user values of uid 5 that can be read.
QCoro::Task<Values> readValues()
{
    SyncDocumentBasicDataCenter center;
    const std::int64_t sequence = co_await center.getSequence(5);
    const std::int64_t cloudSize = co_await center.getCloudSize(5);
    const bool compress = co_await center.getCompress(5);
    const bool manual = co_await center.getManualSync(5);
    co_return Values {sequence, cloudSize, compress, manual};
}

} // namespace

TEST_F(SyncDocumentBasicDataCenterTest, RecordsAreWrittenAndReadInOneTaskPerList)
{
    // Put in by plain SQL before the data center runs, so that the second of the three records
    // below meets a cid already taken.
    exec(QStringLiteral(
        "INSERT INTO `document` (`cid`, `type`, `change`, `chain`, `size`, `conflict`, `level`, "
        "`changed`, `status`) VALUES ('%1', 14, 0, '', 0, 0, 4, 0, 0)")
             .arg(cid(2)));
    // Filled on the worker and asserted on after the task has ended.
    struct Created
    {
        QList<qint64> ids;
        QList<DocumentClient> read;
        QList<DocumentId> byCid;
        std::int64_t count;
    };
    const Created created = onWorker<Created>([]() -> QCoro::Task<Created> {
        SyncDocumentBasicDataCenter center;
        // The second cid exists already: that row is skipped and its record keeps its id.
        QList<DocumentSpecialClient> documents {record(cid(1)), record(cid(2)), record(cid(3))};
        // Writes the new ids into the list it is given, which is why `documents` is not const and
        // is read again below.
        co_await center.createDocuments(uid, documents);
        Created seen;
        for (const DocumentSpecialClient &document : documents)
            seen.ids.append(document.id);
        // Index 1 is left out: its row was skipped, so its record has no id to look up.
        const QList<std::int64_t> made {seen.ids[0], seen.ids[2]};
        auto read = co_await center.queryById(uid, made);
        seen.read = std::move(read);
        // One cid written by this task and one from the SQL insert: both must be found, whoever
        // made the row.
        const QStringList cids {cid(3), cid(2)};
        auto byCid = co_await center.queryIdByCid(uid, cids);
        seen.byCid = std::move(byCid);
        auto count = co_await center.countDocument(uid, 14);
        seen.count = std::move(count);
        co_return seen;
    });
    ASSERT_EQ(created.ids.size(), 3);
    EXPECT_GT(created.ids[0], 0);
    // 0 is how a caller can tell a skipped record from a written one.
    EXPECT_EQ(created.ids[1], 0);
    EXPECT_GT(created.ids[2], created.ids[0]);
    // Stops the test here if rows are missing, since the next lines index into the list.
    ASSERT_EQ(created.read.size(), 2);
    EXPECT_EQ(created.read[0].cid, cid(1));
    EXPECT_EQ(created.read[0].change, -1);
    EXPECT_EQ(created.read[0].chain, QStringLiteral("1:-1"));
    EXPECT_EQ(created.read[0].pid, std::nullopt);
    EXPECT_EQ(created.byCid.size(), 2);
    // The row inserted by SQL plus the two that were created; the skipped record adds nothing.
    EXPECT_EQ(created.count, 3);

    const qint64 first = created.ids[0];
    const qint64 third = created.ids[2];
    const QList<DocumentClient> changed
        = onWorker<QList<DocumentClient>>([first, third]() -> QCoro::Task<QList<DocumentClient>> {
              SyncDocumentBasicDataCenter center;
              const QList<std::int64_t> ids {first, third};
              // The code below takes `rows[0]` to be `first` and `rows[1]` to be `third`, the
              // order of the ids asked for.
              QList<DocumentClient> rows = co_await center.queryById(uid, ids);
              rows[0].change = 0x14;
              rows[0].changed = 7;
              rows[0].conflict = 2;
              const QList<DocumentClient> modified {rows[0]};
              co_await center.modifyDocuments(uid, modified);
              // Only the parent link is written: the other fields sent along do not count.
              rows[1].pid = first;
              rows[1].change = 99;
              const QList<DocumentClient> linked {rows[1]};
              co_await center.modifyPidDocuments(uid, linked);
              // Read again from the database, because `rows` holds the values set here whether or
              // not they were written.
              QList<DocumentClient> after = co_await center.queryById(uid, ids);
              co_return after;
          });
    EXPECT_EQ(changed[0].change, 0x14);
    EXPECT_EQ(changed[0].changed, 7);
    EXPECT_EQ(changed[0].conflict, 2);
    EXPECT_EQ(changed[1].pid, first);
    // Still the -1 from `record`, not the 99 sent along with the parent link.
    EXPECT_EQ(changed[1].change, -1);

    const bool conflicted = onWorker<bool>([first]() -> QCoro::Task<bool> {
        SyncDocumentBasicDataCenter center;
        const bool has = co_await center.queryHasConflicted(uid);
        // `first` was given conflict 2 in the previous task; the row inserted by SQL has conflict
        // 0 and must not appear.
        const QList<DocumentClient> inConflict = co_await center.queryDocumentConflicted(uid);
        // Nothing but the id is set, so the deletion has to find the row by id alone.
        DocumentClient gone;
        gone.id = first;
        const QList<DocumentClient> deleted {gone};
        co_await center.deleteDocuments(uid, deleted);
        // Both answers were taken before the deletion, so the row's removal does not affect them;
        // the count below checks the removal itself.
        co_return has &&inConflict.size() == 1 && inConflict[0].id == first;
    });
    EXPECT_TRUE(conflicted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `document` WHERE `id` = %1").arg(first)), 0);
}

TEST_F(SyncDocumentBasicDataCenterTest, PagesHold999RecordsAndLongIdListsAreSplit)
{
    struct Paged
    {
        QList<int> pageSizes;
        int distinct;
        int byId;
        bool needUpload;
        bool synced;
    };
    const Paged paged = onWorker<Paged>([]() -> QCoro::Task<Paged> {
        SyncDocumentBasicDataCenter center;
        QList<DocumentSpecialClient> documents;
        // 2000 records make two full pages of 999 and a rest of 2. Levels run 0, 1, 2, 3, 4 and
        // start over, giving 400 records of each, so paging has to hold across mixed levels.
        for (int i = 0; i < 2000; ++i)
            documents.append(record(cid(i), 14, -1, i % 5));
        co_await center.createDocuments(uid, documents);
        Paged seen;
        // A row returned on two pages would be counted once here, so 2000 distinct ids from 2000
        // returned rows means that no page overlaps another and no record is missed.
        QSet<qint64> ids;
        // Pages are numbered from 1.
        for (int page = 1; page <= 3; ++page) {
            const QList<DocumentClient> rows = co_await center.queryWaitUpload(uid, page);
            seen.pageSizes.append(int(rows.size()));
            for (const DocumentClient &row : rows)
                ids.insert(row.id);
        }
        seen.distinct = int(ids.size());
        QList<std::int64_t> all;
        for (const DocumentSpecialClient &document : documents)
            all.append(document.id);
        // All 2000 ids go in one call, more than twice the 999 of a page, and the caller must not
        // notice any splitting.
        const QList<DocumentClient> byId = co_await center.queryById(uid, all);
        seen.byId = int(byId.size());
        // The records just made carry change -1, so an upload is needed and the account is not yet
        // synced.
        auto needUpload = co_await center.queryIsNeedUpload(uid);
        seen.needUpload = std::move(needUpload);
        auto synced = co_await center.queryIsSynced(uid);
        seen.synced = std::move(synced);
        co_return seen;
    });
    EXPECT_EQ(paged.pageSizes, QList<int>({999, 999, 2}));
    EXPECT_EQ(paged.distinct, 2000);
    EXPECT_EQ(paged.byId, 2000);
    EXPECT_TRUE(paged.needUpload);
    EXPECT_FALSE(paged.synced);
}

TEST_F(SyncDocumentBasicDataCenterTest, PerUserValuesLiveInTheSettingsStore)
{
    const Values fresh = onWorker<Values>([]() -> QCoro::Task<Values> {
        auto reading = readValues();
        const Values values = co_await std::move(reading);
        co_return values;
    });
    EXPECT_EQ(fresh.sequence, 0);
    EXPECT_EQ(fresh.cloudSize, 0);
    EXPECT_FALSE(fresh.compress);
    EXPECT_FALSE(fresh.manual);
    // Reading a missing value gives 0 or false without creating its key.
    EXPECT_FALSE(store.containsKey("sequence:5"));

    const Values stored = onWorker<Values>([]() -> QCoro::Task<Values> {
        SyncDocumentBasicDataCenter center;
        co_await center.setSequence(uid, 42);
        co_await center.setCloudSize(uid, 1 << 20);
        co_await center.setDeletedSize(uid, 300);
        co_await center.setCompress(uid, true);
        co_await center.setManualSync(uid, true);
        // Read through a new data center, not the one that wrote, so the values must come from
        // storage that both share.
        auto reading = readValues();
        const Values values = co_await std::move(reading);
        co_return values;
    });
    EXPECT_EQ(stored.sequence, 42);
    EXPECT_EQ(stored.cloudSize, 1 << 20);
    EXPECT_TRUE(stored.compress);
    EXPECT_TRUE(stored.manual);
    // Keys are the value's name, a colon and the uid; the keys are checked by hand because stored
    // settings are found again by these exact names.
    EXPECT_EQ(store.getInt("sequence:5"), 42);
    EXPECT_EQ(store.getInt("deletedSize:5"), 300);
    EXPECT_EQ(store.getBool("manualSync:5"), true);

    const bool manual = onWorker<bool>([]() -> QCoro::Task<bool> {
        SyncDocumentBasicDataCenter center;
        co_await center.setManualSync(uid, false);
        const bool manual = co_await center.getManualSync(uid);
        co_return manual;
    });
    EXPECT_FALSE(manual);
    // Off is the absence of the key.
    EXPECT_FALSE(store.containsKey("manualSync:5"));
    // Writing for uid 5 must leave no entry under another uid.
    EXPECT_FALSE(store.containsKey("sequence:6"));
}

TEST_F(SyncDocumentBasicDataCenterTest, AnotherAccountsStoreIsRefused)
{
    const QString failure = failureOnWorker<bool>([]() -> QCoro::Task<bool> {
        SyncDocumentBasicDataCenter center;
        // The open database belongs to uid 5, so a query for uid 7 must throw and not answer from
        // the wrong account's rows.
        const bool synced = co_await center.queryIsSynced(7);
        co_return synced;
    });
    EXPECT_EQ(failure, QStringLiteral("无效创作数据库"));
}

// A sync state the settings file does not take fails the write, so the sync fails and runs again
// instead of reporting success. The settings file turns into a folder: no replacement can land.
TEST_F(SyncDocumentBasicDataCenterTest, ASyncStateTheSettingsFileDoesNotTakeFailsTheWrite)
{
    // `write` is a function that makes the task, not a task itself, so a case can be run again
    // once the file is usable. `what` is the part of the error message that names the value.
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<bool>()> write;
        const char *what;
    };
    const Case cases[] = {
        {"sequence",
            []() -> QCoro::Task<bool> {
                SyncDocumentBasicDataCenter center;
                co_await center.setSequence(uid, 9);
                co_return true;
            },
            "同步序号"},
        {"cloud size",
            []() -> QCoro::Task<bool> {
                SyncDocumentBasicDataCenter center;
                co_await center.setCloudSize(uid, 900);
                co_return true;
            },
            "云端大小"},
        {"sequence and cloud size",
            []() -> QCoro::Task<bool> {
                SyncDocumentBasicDataCenter center;
                co_await center.setSequenceAndCloudSize(uid, 9, 900);
                co_return true;
            },
            "同步序号和云端大小"},
        {"deleted size",
            []() -> QCoro::Task<bool> {
                SyncDocumentBasicDataCenter center;
                co_await center.setDeletedSize(uid, 90);
                co_return true;
            },
            "已删除大小"},
        {"a taken package",
            []() -> QCoro::Task<bool> {
                SyncDocumentBasicDataCenter center;
                // Takes the sequence 10 and the size 1000. Its failure is reported with the same
                // words as `setSequenceAndCloudSize`.
                co_await center.settleCommit(uid, 10, 1000, true);
                co_return true;
            },
            "同步序号和云端大小"},
    };
    const QString settings = store.filePath();
    ASSERT_FALSE(settings.isEmpty());
    // The file has to go first, since a folder cannot be made under a name that a file holds.
    QFile::remove(settings);
    ASSERT_TRUE(QDir().mkpath(settings));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOnWorker<bool>(c.write).toStdString(),
            QStringLiteral("同步状态保存失败：%1未能写入设置文件 uid:5")
                .arg(QString::fromUtf8(c.what))
                .toStdString());
    }
    // With the folder gone the settings file can be written again, and the same tasks must now
    // succeed.
    ASSERT_TRUE(QDir(settings).removeRecursively());
    // Picked by position: index 2 is the joint write of sequence and cloud size, and index 4 below
    // is the settling. Reordering the table would change what these lines test.
    EXPECT_EQ(failureOnWorker<bool>(cases[2].write).toStdString(), "<no failure>");
    EXPECT_EQ(store.getInt("sequence:5"), 9);
    EXPECT_EQ(store.getInt("cloudSize:5"), 900);
    // The package's settling: its sequence and size, no deleted size and no pending mark, together.
    ASSERT_TRUE(waitFor(store.setInts({{"pendingCommit:5", 10}, {"deletedSize:5", 90}})));
    // Moves the sequence from 9 to 10 and the cloud size from 900 to 1000, and has the 90 and the
    // pending mark set just above to clear.
    EXPECT_EQ(failureOnWorker<bool>(cases[4].write).toStdString(), "<no failure>");
    // A second storage loaded from the same folder shows what reached the disk, not what `store`
    // holds in memory.
    auto reopened = std::make_unique<LocalValueStorage>();
    waitFor(reopened->preInit(QFileInfo(settings).absolutePath()));
    EXPECT_EQ(reopened->getInt("sequence:5"), 10);
    EXPECT_EQ(reopened->getInt("cloudSize:5"), 1000);
    EXPECT_EQ(reopened->getInt("deletedSize:5"), 0);
    EXPECT_FALSE(reopened->containsKey("pendingCommit:5"));
}
