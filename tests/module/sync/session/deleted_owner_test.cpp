#include "module/sync/engine_lock.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "testkit/case_name.h"

#include <QThread>

#include <gtest/gtest.h>

// Device B deletes a volume (or a book) and uploads it. Device A's author, who still sees it, makes
// a chapter in it or moves one there; the request reaches A's engine while A's session applies B's
// package, which deletes the volume with everything it held then. The change comes after it and is
// refused: written, the chapter would point at a volume A no longer has, and travel to B as a
// chapter outside any volume, so the devices would never agree.
namespace {

enum class LateChange { makeChapter, moveChapter, makeVolume };

struct DeletedOwnerCase
{
    const char *name;
    bool bookDeleted; // else the volume
    LateChange change;
    const char *refusedKey;
};

} // namespace

class DeletedOwnerTest
    : public CloudSyncFixture
    , public testing::WithParamInterface<DeletedOwnerCase>
{
protected:
    struct Outcome
    {
        bool done = false;
        QString failure = QStringLiteral("<no failure>");
    };

    qint64 idOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    }

    int lockWaiters()
    {
        return onWorker<int>(
            []() -> QCoro::Task<int> { co_return WriterSync::instance().engine().lock().waiting(); });
    }

    bool waitForLockWaiters(int count)
    {
        for (int round = 0; round < 2000 && lockWaiters() < count; ++round)
            QThread::msleep(1);
        return lockWaiters() == count;
    }

    // Sends one "sync" task without waiting for its answer.
    std::shared_ptr<Outcome> send(const QString &function, TaskValue params)
    {
        auto outcome = std::make_shared<Outcome>();
        [](ProcessUi *worker, QString name, TaskValue given, std::shared_ptr<Outcome> into) -> QCoro::Task<> {
            try {
                auto running = worker->executeTask(QStringLiteral("sync"), name, std::move(given));
                co_await std::move(running);
            } catch (const AppException &error) {
                into->failure = error.message();
            }
            into->done = true;
        }(process.get(), function, std::move(params), outcome);
        return outcome;
    }

    // Where every volume and chapter of the running device lies, by cids; an id that names no
    // document shows as "<missing>".
    QStringList places()
    {
        QStringList lines;
        SqliteDatabase &db = WriterDatabaseUi::getWriteDatabase(uid).database();
        const auto cidOf = [&db](std::int64_t id) {
            if (id == 0)
                return QString();
            auto statement = db.prepare(QStringLiteral("SELECT cid FROM document WHERE id = ?1"));
            statement.bind(1, id);
            return statement.step() ? statement.columnText(0) : QStringLiteral("<missing>");
        };
        auto volumes = db.prepare(QStringLiteral("SELECT id, bookId FROM book_volume"));
        while (volumes.step())
            lines << QStringLiteral("volume %1 in %2")
                         .arg(cidOf(volumes.columnInt64(0)), cidOf(volumes.columnInt64(1)));
        auto chapters = db.prepare(QStringLiteral("SELECT id, bookId, volumeId FROM book_chapter"));
        while (chapters.step())
            lines << QStringLiteral("chapter %1 in %2 / %3")
                         .arg(cidOf(chapters.columnInt64(0)), cidOf(chapters.columnInt64(1)),
                             cidOf(chapters.columnInt64(2)));
        lines.sort();
        return lines;
    }
};

TEST_P(DeletedOwnerTest, AChangeNamingAVolumeOrBookAPackageDeletedMeanwhileIsRefused)
{
    const DeletedOwnerCase &given = GetParam();
    const DocumentSpecialClient book = create(12, {{"name", QStringLiteral("长夜")}});
    const DocumentSpecialClient volume
        = create(13, {{"bookId", n(book.id)}, {"name", QStringLiteral("第一卷")}});
    const DocumentSpecialClient loose
        = create(14, {{"bookId", n(book.id)}, {"title", QStringLiteral("楔子")}, {"sort", n(200)}});
    ASSERT_EQ(sync(), "");

    switchTo(Device::b);
    ASSERT_EQ(sync(), "");
    const QString deleted = given.bookDeleted ? book.cid : volume.cid;
    call(QStringLiteral("deleteDocument"), TaskValue::array({idOf(deleted)}));
    ASSERT_EQ(sync(), "");

    switchTo(Device::a);
    // A session holds A's engine: B's package waits for it once it is read, and the author's change
    // waits behind the package.
    auto held = std::make_shared<EngineLock::Guard>();
    onWorker<void>([held]() -> QCoro::Task<> {
        auto locking = WriterSync::instance().engine().lock().lock();
        *held = co_await std::move(locking);
    });
    startSync();
    ASSERT_TRUE(waitForLockWaiters(1));
    std::shared_ptr<Outcome> outcome;
    switch (given.change) {
    case LateChange::makeChapter:
        outcome = send(QStringLiteral("createDocument"),
            TaskValue::array({values(14,
                                  {{"bookId", n(book.id)}, {"volumeId", n(volume.id)},
                                      {"title", QStringLiteral("第一章　迟来")}}),
                TaskValue()}));
        break;
    case LateChange::moveChapter:
        outcome = send(QStringLiteral("modifyDocument"),
            TaskValue::array({message::fromClient(*stored(loose.id)),
                some(14, {{"volumeId", n(volume.id)}, {"sort", n(100)}}), TaskValue()}));
        break;
    case LateChange::makeVolume:
        outcome = send(QStringLiteral("createDocument"),
            TaskValue::array(
                {values(13, {{"bookId", n(book.id)}, {"name", QStringLiteral("第二卷")}}), TaskValue()}));
        break;
    }
    ASSERT_TRUE(waitForLockWaiters(2));
    onWorker<void>([held]() -> QCoro::Task<> {
        held->release();
        co_return;
    });
    EXPECT_EQ(finishSync(), "");
    ASSERT_TRUE(waitUntil([&outcome] { return outcome->done; }));

    const qint64 ownerId = QLatin1String(given.refusedKey) == QLatin1String("bookId") ? book.id : volume.id;
    EXPECT_EQ(
        outcome->failure, QStringLiteral("%1所指的文档已被删除(id:%2)").arg(given.refusedKey).arg(ownerId));
    EXPECT_FALSE(places().join('\n').contains(QStringLiteral("<missing>")))
        << places().join('\n').toStdString();

    // Both devices come to the same volumes and chapters.
    ASSERT_EQ(sync(), "");
    const QStringList onA = places();
    switchTo(Device::b);
    ASSERT_EQ(sync(), "");
    EXPECT_EQ(places(), onA);
    EXPECT_EQ(waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, DeletedOwnerTest,
    testing::Values(
        DeletedOwnerCase {"chapter_made_in_the_deleted_volume", false, LateChange::makeChapter, "volumeId"},
        DeletedOwnerCase {
            "chapter_moved_into_the_deleted_volume", false, LateChange::moveChapter, "volumeId"},
        DeletedOwnerCase {"chapter_made_in_the_deleted_book", true, LateChange::makeChapter, "bookId"},
        DeletedOwnerCase {"volume_made_in_the_deleted_book", true, LateChange::makeVolume, "bookId"}),
    testkit::CaseName());
