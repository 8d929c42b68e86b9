#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "module/sync/sync_cloud_handler.h"
#include "testkit/case_name.h"
#include "tool/tasks/detach_logged.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The session's events without the byte counts of the transfers.
QStringList steps(const QStringList &events)
{
    QStringList kept;
    for (const QString &event : events) {
        if (!event.startsWith(QStringLiteral("onSendProgress")))
            kept << event;
    }
    return kept;
}

} // namespace

class CloudSyncTest : public CloudSyncFixture
{
};

TEST_F(CloudSyncTest, AChangeOnOneDeviceReachesTheOtherAndBack)
{
    const DocumentSpecialClient written
        = chapter(QStringLiteral("第一章　风起"), QStringLiteral("　　他推开门，看见𠀀字碑。"));
    EXPECT_EQ(waiting(), 1);
    listened.clear();
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(steps(listened),
        QStringList({"onSyncStart", "onUploadStart 2", "onUploadCommit 2", "onUploadStop 2", "onSyncSuccess",
            "onSequenceChange 1", "onSyncFinish"}));
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(service.sequence(), 1u);
    EXPECT_TRUE(cos.object(cos.keyPrefix() + "1").has_value());
    EXPECT_FALSE(service.leaseHolder().has_value());
    EXPECT_EQ(uploadCopies(), QStringList());
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList());

    switchTo(Device::b);
    EXPECT_NE(deviceId(Device::a), deviceId(Device::b));
    listened.clear();
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(steps(listened),
        QStringList({"onSyncStart", "onDownloadStart", "onParseProgress 1 1", "onDownloadStop",
            "onSyncSuccess", "onSequenceChange 1", "onSyncFinish"}));
    EXPECT_EQ(chapterText("title", written.cid), "第一章　风起");
    EXPECT_EQ(chapterText("content", written.cid), "　　他推开门，看见𠀀字碑。");
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 0);

    // B's edit goes back to A; A's own package is not applied again.
    const qint64 idOnB = scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(written.cid));
    modify(*stored(idOnB), 14, {{"content", QStringLiteral("　　门外是<b>雪</b>。")}});
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 2);
    switchTo(Device::a);
    listened.clear();
    EXPECT_EQ(sync(), "");
    EXPECT_TRUE(listened.contains("onParseProgress 1 1")) << listened.join('\n').toStdString();
    EXPECT_EQ(chapterText("content", written.cid), "　　门外是<b>雪</b>。");
    EXPECT_EQ(chapterText("title", written.cid), "第一章　风起");
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(CloudSyncTest, TheFirstDownloadOfAnAccountWithManyPackagesAppliesThemInOrder)
{
    constexpr int packages = 12;
    DocumentSpecialClient first = chapter(QStringLiteral("序章"), QStringLiteral("起"));
    EXPECT_EQ(sync(), "");
    for (int i = 2; i <= packages; ++i) {
        const DocumentClient record = *stored(first.id);
        first = modify(record, 14, {{"content", QStringLiteral("第%1稿").arg(i)}});
        chapter(QStringLiteral("第%1章").arg(i), QString(i * 100, QChar(u'字')));
        ASSERT_EQ(sync(), "") << i;
    }
    ASSERT_EQ(service.sequence(), unsigned(packages));

    switchTo(Device::b);
    listened.clear();
    EXPECT_EQ(sync(), "");
    EXPECT_TRUE(listened.contains(QStringLiteral("onParseProgress %1 %1").arg(packages)));
    EXPECT_EQ(localSequence(), packages);
    EXPECT_EQ(rows("book_chapter"), packages);
    EXPECT_EQ(chapterText("content", first.cid), QStringLiteral("第%1稿").arg(packages));
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList());
}

TEST_F(CloudSyncTest, AnotherDevicesUploadIsAwaitedTwiceThenTheSessionGoesOn)
{
    useScheduler();
    chapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    service.checkoutErrorNext(SyncErrorCode::multiDeviceSync, 2);
    startSync();
    for (int wait = 0; wait < 2; ++wait) {
        EXPECT_TRUE(waitUntil([&] { return listened.count("onWaitOther true") == wait + 1; }));
        advance(DocSyncClient::otherDeviceRetrySeconds[wait] * 1000);
    }
    EXPECT_EQ(finishSync(), "");
    EXPECT_EQ(listened.count("onWaitOther false"), 2);
    EXPECT_EQ(service.received("/sync/checkout").size(), 3u);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), 1);
}

TEST_F(CloudSyncTest, AChapterDeletedWhileItsCreationTravelsIsDeletedOnTheOtherDeviceToo)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("删掉的草稿"));
    cos.holdPuts();
    startSync();
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    call(QStringLiteral("deleteDocument"), TaskValue::array({written.id}));
    cos.releasePuts();
    EXPECT_EQ(finishSync(), "");
    EXPECT_EQ(localSequence(), 1);
    // The deletion waits for the next upload instead of being forgotten.
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT count(*) FROM book_chapter c JOIN document d ON d.id = c.id WHERE d.cid = '%1'")
                         .arg(written.cid)),
        0);
}

TEST_F(CloudSyncTest, ARateLimitEndsTheSessionAndBlocksTheNext)
{
    chapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    service.checkoutErrorNext(SyncErrorCode::syncLimited);
    EXPECT_EQ(sync(), "云同步限流，请5分钟后再试");
    EXPECT_EQ(sync(), "云同步限流，请5分钟后再试");
    EXPECT_EQ(service.received("/sync/checkout").size(), 1u);
    EXPECT_EQ(waiting(), 1);
}

TEST_F(CloudSyncTest, AnExpiredCredentialIsRenewedOnceAndTheUploadGoesThrough)
{
    chapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    EXPECT_EQ(sync(), "");
    cos.expireCredential();
    chapter(QStringLiteral("第二章"), QStringLiteral("正文"));
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(service.received("/sync/token").size(), 2u);
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
}

// What goes wrong, given the store, the service, and the key and bytes of the package at stake (the
// first package, or nothing when none was committed yet).
struct Fault
{
    const char *name;
    std::function<void(FakeCosStore &, FakeSyncService &, const std::string &key, const std::string &bytes)>
        arrange;
    QString failure;
};

class UploadFaultTest
    : public CloudSyncFixture
    , public testing::WithParamInterface<Fault>
{
};

// A failed upload or commit leaves every change waiting, the tables as they were, no package and
// no upload copy behind, and the grant given back; the next session sends the change.
TEST_P(UploadFaultTest, LeavesTheChangesWaitingForTheNextSession)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("正文"));
    const QStringList before = tables();
    GetParam().arrange(cos, service, cos.keyPrefix() + "1", std::string());
    const QString failure = sync();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(failure.startsWith(GetParam().failure)) << failure.toStdString();
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(localSequence(), 0);
    EXPECT_FALSE(service.leaseHolder().has_value());
    EXPECT_EQ(uploadCopies(), QStringList());
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList());
    EXPECT_EQ(filesBelow(documentDir() + "/diff"), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFaultTest,
    testing::Values(Fault {"store_error",
                        [](FakeCosStore &store, FakeSyncService &, const std::string &key,
                            const std::string &) { store.refuseNext(500); },
                        "上传错误："},
        Fault {"store_forbids_twice",
            [](FakeCosStore &store, FakeSyncService &, const std::string &key, const std::string &) {
                store.refuseNext(403, 2);
            },
            "上传错误："},
        Fault {"dropped_connection",
            [](FakeCosStore &store, FakeSyncService &, const std::string &key, const std::string &) {
                store.dropNext();
            },
            "上传错误："},
        Fault {"commit_refused",
            [](FakeCosStore &, FakeSyncService &sync, const std::string &, const std::string &) {
                sync.commitErrorNext(SyncErrorCode::invalidUpload);
            },
            SyncErrorCode::translate(SyncErrorCode::invalidUpload)},
        Fault {"commit_call_fails",
            [](FakeCosStore &, FakeSyncService &sync, const std::string &, const std::string &) {
                sync.failNext("/sync/commit", 500, "服务端出错");
            },
            ""}),
    testkit::CaseName());

// A refusal may answer another package of ours at that sequence, so it does not settle the commit
// in doubt: a chapter of the refused package deleted next still leaves a deletion to send. The
// next session's checkout settles it, and deletions of never-sent chapters are dropped again.
TEST_F(CloudSyncTest, ARefusedCommitStaysInDoubtUntilTheNextCheckout)
{
    const DocumentSpecialClient dropped = chapter(QStringLiteral("第一章"), QStringLiteral("　　删掉𠀀"));
    service.commitErrorNext(SyncErrorCode::invalidUpload);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::invalidUpload));
    call(QStringLiteral("deleteDocument"), TaskValue::array({dropped.id}));
    EXPECT_EQ(waiting(), 1);

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), service.sequence());
    const DocumentSpecialClient scratch = chapter(QStringLiteral("草稿"), QStringLiteral("　　试写"));
    call(QStringLiteral("deleteDocument"), TaskValue::array({scratch.id}));
    EXPECT_EQ(waiting(), 0);

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("title", dropped.cid), "");
}

namespace {

// The sync service's side of the push link: an instant package is offered to the loopback service,
// which takes it when it follows the service's sequence. When `lose` is set, the next answer of a
// taken package never reaches the engine: the link fails, or (with `killed`) the engine stops right
// there as a killed device would.
class InstantTaker : public SyncCloudHandler
{
public:
    InstantTaker(
        FakeSyncService &service, bool killed, std::atomic<bool> &lose, std::function<void()> offered = {})
        : _service(service)
        , _killed(killed)
        , _lose(lose)
        , _offered(std::move(offered))
    { }

    void run(EmergencyLevel, bool) override { }

    QCoro::Task<bool> handleInstant(
        std::int64_t sequence, QString, std::int64_t, std::int64_t, QString file) override
    {
        QFile package(file);
        if (!package.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("未连接同步服务"));
        if (_offered)
            _offered();
        const int answer = _service.offerInstant(std::uint32_t(sequence), package.readAll().toStdString());
        if (answer != 0)
            throw InstantRefused(answer);
        if (!_lose.exchange(false))
            co_return false;
        if (_killed) {
            WriterSync::instance().engine().shutdown();
            co_return false;
        }
        throw AppException(QStringLiteral("网络连接已断开"));
    }

private:
    FakeSyncService &_service;
    bool _killed;
    std::atomic<bool> &_lose;
    // Runs on the worker as a package reaches the service.
    std::function<void()> _offered;
};

} // namespace

// How the answer of a commit that the service took never reaches the engine.
struct LostAnswer
{
    const char *name;
    // The device is killed while the answer is on its way, rather than the answer failing.
    bool killed;
};

class CommitAnswerLostTest
    : public CloudSyncFixture
    , public testing::WithParamInterface<LostAnswer>
{
protected:
    WorkConfig::SyncHooks syncHooks() override
    {
        WorkConfig::SyncHooks hooks;
        hooks.cloud = [this](DocSyncClient &) -> std::shared_ptr<SyncCloudHandler> {
            return std::make_shared<InstantTaker>(service, GetParam().killed, loseInstantAnswer, [this] {
                // What a crash at this moment would leave of the pending mark.
                QFile settings(store.filePath());
                markOnDiskAtOffer = settings.open(QIODevice::ReadOnly)
                    && settings.readAll().contains(QStringLiteral("\"pendingCommit:%1\"").arg(uid).toUtf8());
            });
        };
        return hooks;
    }

    UiHandlerServices services() override
    {
        UiHandlerServices given = CloudSyncFixture::services();
        given.syncApi = [this, passOn = given.syncApi](QString call, TaskValue param) {
            return relay(this, passOn, std::move(call), std::move(param));
        };
        return given;
    }

    static QCoro::Task<TaskValue> relay(CommitAnswerLostTest *test,
        std::function<QCoro::Task<TaskValue>(QString, TaskValue)> passOn, QString call, TaskValue param)
    {
        const bool commit = call == QLatin1String("commit");
        auto calling = passOn(std::move(call), std::move(param));
        TaskValue answer = co_await std::move(calling);
        if (!commit || !test->loseAnswer)
            co_return answer;
        test->loseAnswer = false;
        if (test->GetParam().killed) {
            // Answered once the device is gone.
            test->held.start();
            const QFuture<void> released = test->held.future();
            co_await released;
        }
        throw AppException(QStringLiteral("网络连接已断开"));
    }

    // Runs a session whose commit answer is lost; `meanwhile` acts while the upload is held.
    void loseTheCommitAnswer(const std::function<void()> &meanwhile)
    {
        loseAnswer = true;
        cos.holdPuts();
        if (GetParam().killed) {
            onWorker<void>([]() -> QCoro::Task<> {
                detachLogged(
                    WriterSync::instance().engine().sync(false), QStringLiteral("CommitAnswerLostTest"));
                co_return;
            });
        } else {
            startSync();
        }
        ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
        meanwhile();
        cos.releasePuts();
        if (GetParam().killed) {
            ASSERT_TRUE(waitUntil([&] { return held.future().isStarted(); }));
            restartDevice();
            held.finish();
        } else {
            EXPECT_EQ(finishSync(), "网络连接已断开");
        }
    }

    // Once the lost package is settled, a chapter created and deleted again leaves nothing to send.
    void expectTheMarkCleared()
    {
        const DocumentSpecialClient scratch = chapter(QStringLiteral("草稿"), QStringLiteral("　　试写"));
        call(QStringLiteral("deleteDocument"), TaskValue::array({scratch.id}));
        EXPECT_EQ(waiting(), 0);
    }

    // The recovery: the deletion travels, the lost package comes back as this device's own without
    // restoring `dropped` on either device, and the mark is cleared.
    void expectDeletedOnBothDevices(const DocumentSpecialClient &kept, const DocumentSpecialClient &dropped)
    {
        EXPECT_EQ(sync(), "");
        EXPECT_EQ(sync(), "");
        EXPECT_EQ(waiting(), 0);
        EXPECT_EQ(localSequence(), service.sequence());
        EXPECT_EQ(chapterText("title", dropped.cid), "");
        EXPECT_EQ(chapterText("title", kept.cid), "第一章");
        expectTheMarkCleared();

        switchTo(Device::b);
        EXPECT_EQ(sync(), "");
        EXPECT_EQ(chapterText("title", dropped.cid), "");
        EXPECT_EQ(chapterText("title", kept.cid), "第一章");
        EXPECT_EQ(rows("book_chapter"), 2);
    }

    bool loseAnswer = false;
    std::atomic<bool> loseInstantAnswer = false;
    std::atomic<bool> markOnDiskAtOffer = false;
    QPromise<void> held;
};

// The service takes a package but the device never sees it taken. A document of that package that
// the author deletes next must stay deleted: the deletion travels, and the next checkout, which
// brings the package back as this device's own, does not restore the document on either device.
TEST_P(CommitAnswerLostTest, ADocumentDeletedAfterwardsStaysDeletedOnBothDevices)
{
    chapter(QStringLiteral("序章"), QStringLiteral("开篇"));
    ASSERT_EQ(sync(), "");
    const DocumentSpecialClient kept = chapter(QStringLiteral("第一章"), QStringLiteral("留下"));
    const DocumentSpecialClient dropped = chapter(QStringLiteral("第二章"), QStringLiteral("　　删掉𠀀"));
    loseAnswer = true;
    if (GetParam().killed) {
        onWorker<void>([]() -> QCoro::Task<> {
            detachLogged(WriterSync::instance().engine().sync(false), QStringLiteral("CommitAnswerLostTest"));
            co_return;
        });
        ASSERT_TRUE(waitUntil([&] { return held.future().isStarted(); }));
        restartDevice();
        held.finish();
    } else {
        EXPECT_EQ(sync(), "网络连接已断开");
    }
    ASSERT_EQ(service.sequence(), 2u);
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 2);

    call(QStringLiteral("deleteDocument"), TaskValue::array({dropped.id}));
    expectDeletedOnBothDevices(kept, dropped);
}

// A chapter deleted while the package that creates it is still uploading (the engine lock is let
// go after encoding) leaves a deletion too, even though the commit has not been asked for yet.
TEST_P(CommitAnswerLostTest, ADocumentDeletedDuringTheUploadStaysDeletedOnBothDevices)
{
    chapter(QStringLiteral("序章"), QStringLiteral("开篇"));
    ASSERT_EQ(sync(), "");
    const DocumentSpecialClient kept = chapter(QStringLiteral("第一章"), QStringLiteral("留下"));
    const DocumentSpecialClient dropped = chapter(QStringLiteral("第二章"), QStringLiteral("　　删掉𠀀"));
    loseTheCommitAnswer([&] { call(QStringLiteral("deleteDocument"), TaskValue::array({dropped.id})); });
    ASSERT_EQ(service.sequence(), 2u);
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 2);

    expectDeletedOnBothDevices(kept, dropped);
}

// The same for an instant package: the mark set before it went out keeps a document of it that is
// deleted next from coming back, and the checkout that brings the package back clears the mark.
TEST_P(CommitAnswerLostTest, ADocumentOfAnInstantPackageDeletedAfterwardsStaysDeletedOnBothDevices)
{
    chapter(QStringLiteral("序章"), QStringLiteral("开篇"));
    ASSERT_EQ(sync(), "");
    const DocumentSpecialClient kept = chapter(QStringLiteral("第一章"), QStringLiteral("留下"));
    const DocumentSpecialClient dropped = chapter(QStringLiteral("第二章"), QStringLiteral("　　删掉𠀀"));
    loseInstantAnswer = true;
    const QString failure = sync(true);
    ASSERT_EQ(service.instantTaken(), 1);
    if (GetParam().killed)
        restartDevice();
    else
        EXPECT_EQ(failure, "网络连接已断开");
    ASSERT_EQ(service.sequence(), 2u);
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 2);

    call(QStringLiteral("deleteDocument"), TaskValue::array({dropped.id}));
    expectDeletedOnBothDevices(kept, dropped);
}

// A pending mark the settings file did not take stops its package, and is not taken for stored
// afterwards: the next instant package writes it again, and reaches the service only once the mark
// is on the disk.
TEST_P(CommitAnswerLostTest, AMarkTheSettingsFileRefusedIsWrittenAgainBeforeTheNextInstantPackage)
{
    chapter(QStringLiteral("序章"), QStringLiteral("开篇"));
    ASSERT_EQ(sync(), "");
    chapter(QStringLiteral("第一章"), QStringLiteral("留下"));
    const QString settings = store.filePath();
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QDir().mkpath(settings));
    EXPECT_EQ(sync(true), "同步状态保存失败，本次不上传");
    EXPECT_EQ(service.instantTaken(), 0);
    ASSERT_TRUE(QDir(settings).removeRecursively());

    loseInstantAnswer = true;
    const QString failure = sync(true);
    ASSERT_EQ(service.instantTaken(), 1);
    EXPECT_TRUE(markOnDiskAtOffer);
    if (GetParam().killed)
        restartDevice();
    else
        EXPECT_EQ(failure, "网络连接已断开");
    LocalValueStorage onDisk;
    waitFor(onDisk.preInit(QFileInfo(settings).absolutePath()));
    EXPECT_EQ(onDisk.getInt(QStringLiteral("pendingCommit:%1").arg(uid)), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, CommitAnswerLostTest,
    testing::Values(LostAnswer {"answer_fails", false}, LostAnswer {"device_killed", true}),
    testkit::CaseName());

// A device killed while its commit is still on its way in its UI side: the commit, sent late, must
// not be taken after the restarted device was granted the same sequence and is committing the object
// there (its own package kept from before the kill), or the service would take the same package
// twice. The restarted device's newer text follows in the next package.
class KilledCommitTest : public CloudSyncFixture
{
protected:
    UiHandlerServices services() override
    {
        UiHandlerServices given = CloudSyncFixture::services();
        given.syncApi = [this, passOn = given.syncApi](QString call, TaskValue param) {
            return holdCommit(this, passOn, std::move(call), std::move(param));
        };
        return given;
    }

    static QCoro::Task<TaskValue> holdCommit(KilledCommitTest *test,
        std::function<QCoro::Task<TaskValue>(QString, TaskValue)> passOn, QString call, TaskValue param)
    {
        if (call == QLatin1String("commit") && test->holding) {
            test->holding = false;
            test->held.start();
            const QFuture<void> released = test->held.future();
            co_await released;
            try {
                auto calling = passOn(std::move(call), std::move(param));
                TaskValue answer = co_await std::move(calling);
                test->lateCommit = QStringLiteral("taken");
                co_return answer;
            } catch (const AppException &error) {
                test->lateCommit = error.message();
                throw;
            }
        }
        auto calling = passOn(std::move(call), std::move(param));
        TaskValue answer = co_await std::move(calling);
        co_return answer;
    }

    bool holding = false;
    QPromise<void> held;
    QString lateCommit;
};

TEST_F(KilledCommitTest, ACommitLeftUnderWayByAKilledDeviceDoesNotReachTheServiceAfterTheKill)
{
    chapter(QStringLiteral("序章"), QStringLiteral("开篇"));
    ASSERT_EQ(sync(), "");
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("初稿"));
    holding = true;
    onWorker<void>([]() -> QCoro::Task<> {
        detachLogged(WriterSync::instance().engine().sync(false), QStringLiteral("KilledCommitTest"));
        co_return;
    });
    ASSERT_TRUE(waitUntil([&] { return held.future().isStarted(); }));
    restartDevice();

    modify(*stored(written.id), 14, {{"content", QStringLiteral("　　定稿，比初稿长得多的一段正文𠀀。")}});
    cos.holdPuts();
    startSync();
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    held.finish();
    ASSERT_TRUE(waitUntil([&] { return !lateCommit.isEmpty(); }));
    EXPECT_NE(lateCommit, "taken");
    cos.releasePuts();
    EXPECT_EQ(finishSync(), "");
    EXPECT_EQ(service.sequence(), 3u);
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(waiting(), 0);

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　定稿，比初稿长得多的一段正文𠀀。");
}

class DownloadFaultTest
    : public CloudSyncFixture
    , public testing::WithParamInterface<Fault>
{
};

// A package that cannot be had or does not fit ends the session: B's documents stay as they were,
// its own change stays waiting, its sequence stays 0; the next session catches up.
TEST_P(DownloadFaultTest, LeavesTheReceivingDeviceAsItWas)
{
    const DocumentSpecialClient fromA = chapter(QStringLiteral("第一章"), QStringLiteral("甲机正文"));
    ASSERT_EQ(sync(), "");
    switchTo(Device::b);
    chapter(QStringLiteral("乙机新章"), QStringLiteral("乙机正文"));
    const QStringList before = tables();
    const std::string key = cos.keyPrefix() + "1";
    const std::string bytes = *cos.object(key);
    GetParam().arrange(cos, service, key, bytes);
    const QString failure = sync();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(failure.startsWith(GetParam().failure)) << failure.toStdString();
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(localSequence(), 0);
    EXPECT_FALSE(service.leaseHolder().has_value());

    cos.putObject(key, bytes);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", fromA.cid), "甲机正文");
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), 2);
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaultTest,
    testing::Values(Fault {"answer_does_not_decode",
                        [](FakeCosStore &, FakeSyncService &sync, const std::string &, const std::string &) {
                            sync.checkoutBytesNext(std::string("\x0a\xff\xff\xff\xff\x0f garbage"));
                        },
                        ""},
        Fault {"package_shorter",
            [](FakeCosStore &store, FakeSyncService &, const std::string &key, const std::string &bytes) {
                store.putObject(key, bytes.substr(0, bytes.size() - 7));
            },
            "数据下载失败 "},
        Fault {"package_longer",
            [](FakeCosStore &store, FakeSyncService &, const std::string &key, const std::string &bytes) {
                store.putObject(key, bytes + "trailing");
            },
            "数据下载失败 "},
        Fault {"store_forbids_twice",
            [](FakeCosStore &store, FakeSyncService &, const std::string &, const std::string &) {
                store.refuseNext(403, 2);
            },
            "下载错误："},
        Fault {"store_error",
            [](FakeCosStore &store, FakeSyncService &, const std::string &, const std::string &) {
                store.refuseNext(500);
            },
            "下载错误："},
        Fault {"dropped_connection",
            [](FakeCosStore &store, FakeSyncService &, const std::string &, const std::string &) {
                store.dropNext();
            },
            "下载错误："},
        Fault {"damaged_package",
            [](FakeCosStore &store, FakeSyncService &, const std::string &key, const std::string &bytes) {
                std::string damaged = bytes;
                // The first record's cid gets characters no cid holds (a plain bit flip can
                // land on another valid cid character).
                damaged[41] = '/';
                damaged[50] = '.';
                store.putObject(key, damaged);
            },
            ""}),
    testkit::CaseName());

namespace {

// The loopback service grants uploads only to a plain checkout; a compaction's checkout asks for
// the whole-package grant, which this service gives the same way.
class WholePackageGrants : public BizSyncService
{
public:
    QCoro::Task<CheckoutResult> checkout(CheckoutParam param) override
    {
        if (param.intactUpload.value_or(false))
            param.applyUpload = true;
        auto checking = BizSyncService::checkout(param);
        CheckoutResult answer = co_await std::move(checking);
        co_return answer;
    }
};

std::uint32_t flagsOf(const std::string &package)
{
    const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(package.at(i))); };
    return byte(37) << 24 | byte(38) << 16 | byte(39) << 8 | byte(40);
}

} // namespace

TEST_F(CloudSyncTest, ACompactionReplacesTheHistoryWithOneWholePackage)
{
    const DocumentSpecialClient first = chapter(QStringLiteral("第一章"), QStringLiteral("初稿"));
    const DocumentSpecialClient second = chapter(QStringLiteral("第二章"), QStringLiteral("正文"));
    EXPECT_EQ(sync(), "");
    modify(*stored(first.id), 14, {{"content", QStringLiteral("　　定稿，全角空格与𠀀。")}});
    call(QStringLiteral("deleteDocument"), TaskValue::array({second.id}));
    EXPECT_EQ(sync(), "");
    ASSERT_EQ(localSequence(), 2);
    onWorker<void>([]() -> QCoro::Task<> {
        DocSyncClient &engine = WriterSync::instance().engine();
        engine.setSessionSteps(
            std::make_shared<DocSyncSessionSteps>(engine, std::make_shared<WholePackageGrants>()));
        auto flagging = engine.setCompress(true);
        co_await std::move(flagging);
    });
    listened.clear();
    EXPECT_EQ(sync(), "");
    EXPECT_TRUE(listened.contains("onUploadStart 3"));
    EXPECT_TRUE(listened.contains("onUploadStop 3"));
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList({"3.intact"}));
    const std::string whole = *cos.object(cos.keyPrefix() + "3");
    EXPECT_EQ(flagsOf(whole) & DatFormat::flagIntact, DatFormat::flagIntact);
    const nlohmann::ordered_json commit = service.received("/sync/commit").back().json();
    EXPECT_EQ(commit["e"], 1);
    const std::int64_t size = commit["c"].get<std::int64_t>();
    EXPECT_GT(size, 0);
    const auto state
        = onWorker<std::pair<bool, std::int64_t>>([]() -> QCoro::Task<std::pair<bool, std::int64_t>> {
              DocSyncClient &engine = WriterSync::instance().engine();
              auto reading = engine.repository().getCloudSize(engine.context());
              const std::int64_t cloudSize = co_await std::move(reading);
              co_return std::make_pair(engine.needCompress(), cloudSize);
          });
    EXPECT_FALSE(state.first);
    EXPECT_EQ(state.second, size);
    EXPECT_EQ(uploadCopies(), QStringList());

    // A new device takes the whole history, the whole package included.
    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(chapterText("content", first.cid), "　　定稿，全角空格与𠀀。");
    EXPECT_EQ(rows("book_chapter"), 1);
}

TEST_F(CloudSyncTest, AnotherDevicesCommitNoticeBringsItsPackageWithoutACheckout)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("推送正文"));
    EXPECT_EQ(sync(), "");
    const std::string key = cos.keyPrefix() + "1";
    const QString resource = QString::fromStdString(key + " " + std::to_string(cos.object(key)->size()));
    switchTo(Device::b);
    const auto notice = [this](qint64 local, qint64 next, QString text) {
        return onWorker<QString>([local, next, text]() -> QCoro::Task<QString> {
            DocSyncClient &engine = WriterSync::instance().engine();
            DocSyncSessionSteps steps(engine, std::make_shared<BizSyncService>());
            auto running = steps.cloudUpload(local, next, text);
            co_await std::move(running);
            co_return failureText(engine.lastSyncException());
        });
    };
    const auto checkouts = service.received("/sync/checkout").size();
    EXPECT_EQ(notice(0, 1, resource), "");
    EXPECT_EQ(service.received("/sync/checkout").size(), checkouts);
    EXPECT_EQ(chapterText("content", written.cid), "推送正文");
    EXPECT_EQ(localSequence(), 1);

    EXPECT_EQ(notice(1, 2, "qq 2 7 9"), "无效资源:qq 2 7 9");
    EXPECT_EQ(notice(1, 2, "qq 2 many"), "无效资源:qq 2 many");
    EXPECT_EQ(localSequence(), 1);
}
