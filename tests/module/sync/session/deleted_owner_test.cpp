#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

// Device B deletes a volume (or a book) and uploads it. Device A's author, who still sees it, makes
// a chapter in it or moves one there; the request reaches A's engine while A's session applies B's
// package, which deletes the volume with everything it held then. The change comes after it and is
// refused: written, the chapter would point at a volume A no longer has, and travel to B as a
// chapter outside any volume, so the devices would never agree. The engine names the owner key;
// the book managers tell the author in their own words.
namespace {

enum class LateChange { makeChapter, moveChapter, makeVolume };
// Straight to the engine as a "sync" task, or through the book managers as the pages do.
enum class Via { engine, manager };

struct DeletedOwnerCase
{
    const char *name;
    bool bookDeleted; // else the volume
    LateChange change;
    Via via;
    const char *refusedKey;
    const char *managerText = nullptr; // what a manager says instead of the engine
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

    // The managers talk to the worker of the running device.
    void bridgeStarted() override
    {
        SyncManager::init(*process);
        uiEvents()(*process);
    }

    int lockWaiters()
    {
        return onWorker<int>(
            []() -> QCoro::Task<int> { co_return WriterSync::instance().engine().lock().waiting(); });
    }

    bool waitForLockWaiters(int count)
    {
        waitUntil([this, count] { return lockWaiters() >= count; });
        return lockWaiters() == count;
    }

    // Lets a change run without waiting for its end.
    template<typename T> static std::shared_ptr<Outcome> start(QCoro::Task<T> change)
    {
        auto outcome = std::make_shared<Outcome>();
        [](QCoro::Task<T> running, std::shared_ptr<Outcome> into) -> QCoro::Task<> {
            try {
                co_await std::move(running);
            } catch (const AppException &error) {
                into->failure = error.message();
            }
            into->done = true;
        }(std::move(change), outcome);
        return outcome;
    }

    std::shared_ptr<Outcome> send(const QString &function, TaskValue params)
    {
        return start(process->executeTask(QStringLiteral("sync"), function, std::move(params)));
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
    const std::shared_ptr<EngineLock::Guard> held = holdEngineLock();
    startSync();
    ASSERT_TRUE(waitForLockWaiters(1));
    const QString late = QStringLiteral("第一章　迟来");
    std::shared_ptr<Outcome> outcome;
    if (given.via == Via::manager) {
        switch (given.change) {
        case LateChange::makeChapter:
            outcome = start(chapterManager().createNewChapter(book.id, volume.id, late, QString(), false, 0));
            break;
        case LateChange::moveChapter:
            outcome = start(chapterManager().moveToVolume(book.id, {loose.id}, volume.id));
            break;
        case LateChange::makeVolume:
            outcome = start(volumeManager().createVolume(book.id, QStringLiteral("第二卷")));
            break;
        }
    } else {
        switch (given.change) {
        case LateChange::makeChapter:
            outcome = send(QStringLiteral("createDocument"),
                TaskValue::array(
                    {values(14, {{"bookId", n(book.id)}, {"volumeId", n(volume.id)}, {"title", late}}),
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
    }
    ASSERT_TRUE(waitForLockWaiters(2));
    onWorker<void>([held]() -> QCoro::Task<> {
        held->release();
        co_return;
    });
    EXPECT_EQ(finishSync(), "");
    ASSERT_TRUE(waitUntil([&outcome] { return outcome->done; }));

    const qint64 ownerId = QLatin1String(given.refusedKey) == QLatin1String("bookId") ? book.id : volume.id;
    const QString refusal = given.managerText
        ? QString::fromUtf8(given.managerText)
        : QStringLiteral("%1所指的文档已被删除(id:%2)").arg(given.refusedKey).arg(ownerId);
    EXPECT_EQ(outcome->failure, refusal);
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
    testing::Values(DeletedOwnerCase {"chapter_made_in_the_deleted_volume", false, LateChange::makeChapter,
                        Via::engine, "volumeId"},
        DeletedOwnerCase {
            "chapter_moved_into_the_deleted_volume", false, LateChange::moveChapter, Via::engine, "volumeId"},
        DeletedOwnerCase {
            "chapter_made_in_the_deleted_book", true, LateChange::makeChapter, Via::engine, "bookId"},
        DeletedOwnerCase {
            "volume_made_in_the_deleted_book", true, LateChange::makeVolume, Via::engine, "bookId"},
        DeletedOwnerCase {"chapter_manager_makes_a_chapter_in_the_deleted_volume", false,
            LateChange::makeChapter, Via::manager, "volumeId", "分卷不存在或已被删除"},
        DeletedOwnerCase {"chapter_manager_moves_a_chapter_into_the_deleted_volume", false,
            LateChange::moveChapter, Via::manager, "volumeId", "分卷不存在或已被删除"},
        DeletedOwnerCase {"chapter_manager_makes_a_chapter_in_the_deleted_book", true,
            LateChange::makeChapter, Via::manager, "bookId", "书籍不存在或已被删除"},
        DeletedOwnerCase {"volume_manager_makes_a_volume_in_the_deleted_book", true, LateChange::makeVolume,
            Via::manager, "bookId", "书籍不存在或已被删除"}),
    testkit::CaseName());
