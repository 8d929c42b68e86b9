#include "module/sync/fixture/auto_sync_fixture.h"
#include "module/sync/fixture/package_author.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// Text that no compression shrinks much: `count` varied CJK characters.
QString prose(int count)
{
    QString text;
    quint32 state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        text += QChar(char16_t(0x4E00 + (state >> 16) % 0x5000));
    }
    return text;
}

// Another device's instant request carrying its package for the sequence after `base`.
SyncRequest requestOf(
    const PackageAuthor &author, const QString &packageFile, std::uint32_t id, std::uint32_t base)
{
    QFile package(packageFile);
    EXPECT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray bytes = package.readAll();
    SyncRequest request;
    request.set_requestid(id);
    request.set_sequence(base);
    request.set_deviceid(author.deviceId().toStdString());
    request.set_filesize(std::uint32_t(bytes.size()));
    request.set_datdata(bytes.toStdString());
    return request;
}

} // namespace

class AutoSyncTest : public AutoSyncFixture
{
};

TEST_F(AutoSyncTest, AChapterWrittenOnOneDeviceReachesTheOtherThroughTheDriver)
{
    started();
    const DocumentSpecialClient written = create(14,
        {{"title", QStringLiteral("第一章　风起")}, {"content", QStringLiteral("　　他推开门。")}}, "writer");
    pass(writerDelay - 1);
    EXPECT_EQ(localSequence(), 0) << "the writer level waits 64 s";
    pass(1);
    ASSERT_TRUE(quiet());
    // A device that never synced goes through object storage and announces the package.
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(publishedBy(Device::a, WriteSyncCloud::syncCommitId).size(), 1);

    // A small edit goes out as an instant package: no upload, no checkout.
    const std::size_t before = checkouts();
    edit(written.cid, QStringLiteral("　　他推开门，看见𠀀字碑。"));
    edit(written.cid, QStringLiteral("　　他推开门，看见𠀀字碑。<b>雪</b>"));
    pass(writerDelay);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(service.instantTaken(), 1);
    EXPECT_EQ(checkouts(), before);
    const QList<Published> requests = publishedBy(Device::a, WriteSyncCloud::syncRequestId);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].toServer);
    const SyncRequest request = SyncMessageCodec::decode<SyncRequest>(requests[0].bytes);
    EXPECT_EQ(request.sequence(), 1u);
    EXPECT_EQ(QString::fromStdString(request.deviceid()), deviceId(Device::a));
    EXPECT_LE(request.datdata().size(), 2048u);
    EXPECT_EQ(request.filesize(), request.datdata().size());

    // B hears the commit notice, the request and its answer: the first package comes from object
    // storage, the instant one from the push message itself.
    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　他推开门，看见𠀀字碑。<b>雪</b>"));
    EXPECT_EQ(chapterText(QStringLiteral("title"), written.cid), QStringLiteral("第一章　风起"));
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(objectReads(1), 1u);
    EXPECT_EQ(objectReads(2), 0u);
}

TEST_F(AutoSyncTest, ALargeEditGoesThroughObjectStorageInTheSameSession)
{
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    ASSERT_EQ(localSequence(), 1);
    const QString large = prose(3000);
    edit(written.cid, large);
    pass(writerDelay);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(service.instantTaken(), 0);
    EXPECT_TRUE(publishedBy(Device::a, WriteSyncCloud::syncRequestId).isEmpty());
    EXPECT_EQ(publishedBy(Device::a, WriteSyncCloud::syncCommitId).size(), 2);

    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), large);
    EXPECT_EQ(localSequence(), 2);
}

TEST_F(AutoSyncTest, AnUnansweredInstantRequestGivesWayToACheckoutAfterFiveSeconds)
{
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    serviceAnswers = false;
    edit(written.cid, QStringLiteral("　　改过的开头。"));
    pass(writerDelay);
    ASSERT_TRUE(waitUntil([&] { return publishedBy(Device::a, WriteSyncCloud::syncRequestId).size() == 1; }));
    pass(4999);
    EXPECT_EQ(localSequence(), 1) << "still waiting for the answer";
    pass(1);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(publishedBy(Device::a, WriteSyncCloud::syncCommitId).size(), 2);

    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　改过的开头。"));
}

TEST_F(AutoSyncTest, WithoutThePushLinkChangesStillReachTheCloudByCheckout)
{
    pushUp = false;
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    edit(written.cid, QStringLiteral("　　改过的开头。"));
    pass(writerDelay);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(waiting(), 0);
    EXPECT_TRUE(published.isEmpty());

    runOn(Device::b);
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(content(written.cid), QStringLiteral("　　改过的开头。"));
}

TEST_F(AutoSyncTest, AFailedSessionIsTriedAgainEvery360SecondsUntilItSucceeds)
{
    started();
    service.failNext("/sync/checkout", 500, "服务暂时不可用", 2);
    create(14, {{"title", QStringLiteral("第一章")}}, "important");
    pass(2000);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 0);
    const std::size_t failed = checkouts();
    pass(359999);
    EXPECT_EQ(checkouts(), failed);
    pass(1);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(checkouts(), failed + 1);
    EXPECT_EQ(localSequence(), 0);
    pass(360000);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 1);
    const std::size_t succeeded = checkouts();
    pass(3 * 360000);
    EXPECT_EQ(checkouts(), succeeded) << "no retries after a success";
}

TEST_F(AutoSyncTest, RequestsDuringARunningSessionCauseExactlyOneMoreSession)
{
    started();
    const DocumentSpecialClient written
        = create(14, {{"title", QStringLiteral("第一章")}, {"content", QStringLiteral("起")}}, "important");
    cos.holdPuts();
    pass(2000);
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    for (int i = 0; i < 10; ++i) {
        edit(written.cid, QStringLiteral("第%1稿").arg(i));
        pass(64000);
    }
    cos.releasePuts();
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(listened.count("onSyncStart"), 3) << listened.join('\n').toStdString();
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), 2);
    pass(10 * 360000);
    EXPECT_EQ(listened.count("onSyncStart"), 3);
}

// A checkout asked for while a session runs (a push subscription was acknowledged: pushes may have
// been missed) is the repeat session's first step, even though the running session succeeds.
TEST_F(AutoSyncTest, ACheckoutAskedForDuringASessionIsTheNextSessionsFirstStep)
{
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    edit(written.cid, prose(3000));
    listened.clear();
    cos.holdPuts();
    pass(writerDelay);
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    const std::size_t before = checkouts();
    call(QStringLiteral("checkout"), TaskValue::array({false}));
    cos.releasePuts();
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(listened.count("onSyncStart"), 2) << listened.join('\n').toStdString();
    EXPECT_EQ(checkouts(), before + 1) << "the repeat session checks out";
}

// Another device's package, confirmed while this device's session was on its way, waits in the
// queue when the session fails; signing in with another account drops it instead of applying it to
// the new account's books.
TEST_F(AutoSyncTest, APackageHeldForOneAccountIsNotAppliedAfterAnAccountSwitch)
{
    constexpr qint64 other = 7;
    started();
    PackageAuthor author(path("author"), QString(32, QLatin1Char('c')));
    author.create(12, {{"name", QStringLiteral("别人的书")}});
    const SyncRequest request = requestOf(author, author.commit(1), 91, 0);
    SyncResponse taken;
    taken.set_requestid(91);

    create(14, {{"title", QStringLiteral("第一章")}}, "important");
    cos.holdPuts();
    service.failNext("/sync/commit", 500, "服务暂时不可用");
    pass(2000);
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));
    deliver(WriteSyncCloud::syncResponseId, SyncMessageCodec::encode(taken));
    cos.releasePuts();
    ASSERT_TRUE(quiet());
    ASSERT_EQ(localSequence(), 0) << "the session failed";
    const qsizetype queued = onWorker<qsizetype>([]() -> QCoro::Task<qsizetype> {
        co_return dynamic_cast<WriteSyncCloud &>(WriterSync::instance().cloud()).queuedTasks();
    });
    ASSERT_EQ(queued, 1) << "the package waits for the next session";

    WriterDatabaseUi::init(dataDir, other);
    waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({other, false})));
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 0);
    auto books = WriterDatabaseUi::getWriteDatabase(other).database().prepare(
        QStringLiteral("SELECT count(*) FROM book WHERE name = '别人的书'"));
    ASSERT_TRUE(books.step());
    EXPECT_EQ(books.columnInt64(0), 0);
}

struct SwitchCase
{
    std::string name;
    bool commitFails;
};

class AutoSyncSwitchTest
    : public AutoSyncTest
    , public testing::WithParamInterface<SwitchCase>
{
};

// Signing in with another account while the previous account's session still uploads: however that
// session ends, the new account begins with a checkout at once, and the old outcome leaves no retry.
TEST_P(AutoSyncSwitchTest, ASessionEndingAfterTheSwitchLeavesTheNewAccountsCheckoutFirst)
{
    constexpr qint64 other = 8;
    started();
    const DocumentSpecialClient written = syncedChapter(QStringLiteral("　　开头。"));
    edit(written.cid, prose(3000));
    cos.holdPuts();
    if (GetParam().commitFails)
        service.failNext("/sync/commit", 500, "服务暂时不可用");
    pass(writerDelay);
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    const std::size_t before = checkouts();

    WriterDatabaseUi::init(dataDir, other);
    waitFor(process->executeTask("MasterExecutor", "onAccountLogin", TaskValue::array({other, false})));
    pass(0);
    cos.releasePuts();
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(checkouts(), before + 1) << "the new account checks out without waiting for a retry";
    const bool retry = onWorker<bool>([]() -> QCoro::Task<bool> {
        co_return dynamic_cast<WriteSyncCloud &>(WriterSync::instance().cloud()).isRetryScheduled();
    });
    EXPECT_FALSE(retry) << "the previous account's outcome is not retried for the new one";
}

INSTANTIATE_TEST_SUITE_P(Ends, AutoSyncSwitchTest,
    testing::Values(SwitchCase {"upload_goes_through", false}, SwitchCase {"commit_fails", true}),
    testkit::CaseName());

// While the package another device committed as sequence 2 is on its way to this device (at 1),
// that is, while the engine applies it outside any session.
class AutoSyncApplyTest : public AutoSyncTest
{
protected:
    void startApplyingPackage2()
    {
        author.create(12, {{"name", QStringLiteral("别人的书")}});
        QFile file(author.commit(2));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string package = file.readAll().toStdString();
        service.addPackage(package);
        SyncCommit commit;
        commit.set_sequence(2);
        commit.set_resource(cos.keyPrefix() + "2 " + std::to_string(package.size()));
        cos.holdGets();
        deliver(WriteSyncCloud::syncCommitId, SyncMessageCodec::encode(commit));
        ASSERT_TRUE(waitUntil([&] { return cos.heldGets() == 1; })) << "the package is on its way";
    }

    // The instant package of sequence 3 (a book of that name), taken by the service; its request and
    // answer reach this device.
    void confirmPackage3(const QString &book)
    {
        author.create(12, {{"name", book}});
        const SyncRequest request = requestOf(author, author.commit(3), 92, 2);
        ASSERT_EQ(service.offerInstant(2, request.datdata()), 0);
        SyncResponse taken;
        taken.set_requestid(92);
        deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));
        deliver(WriteSyncCloud::syncResponseId, SyncMessageCodec::encode(taken));
    }

    int booksNamed(const QString &name)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM book WHERE name = '%1'").arg(name));
    }

    PackageAuthor author {path("author"), QString(32, QLatin1Char('c'))};
};

// A sync that falls due meanwhile is neither dropped nor put off on the clock: it starts the moment
// the apply ends, and takes what was waiting.
TEST_F(AutoSyncApplyTest, ASyncDueDuringAnApplyStartsAsSoonAsTheApplyEnds)
{
    started();
    syncedChapter(QStringLiteral("　　开头。"));
    // Waits without a request of its own: only the sync asked for below takes it.
    create(14, {{"title", QStringLiteral("第二章")}}, "ignore");
    startApplyingPackage2();

    call(QStringLiteral("sync"), TaskValue::array({false, false}));
    pass(0);
    EXPECT_EQ(waiting(), 1) << "the engine is still applying";
    cos.releaseGets();
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(waiting(), 0) << "the sync did not start when the apply ended";
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(service.instantTaken(), 1);
    EXPECT_EQ(booksNamed(QStringLiteral("别人的书")), 1);
}

// Packages of other devices keep coming: a sync that falls due while one is applied goes before the
// rest of them. The package being applied ends; the packages behind it wait for the session, which
// applies them in order before its own changes.
TEST_F(AutoSyncApplyTest, ASyncDueDuringAnApplyGoesBeforeThePackagesQueuedBehindIt)
{
    started();
    syncedChapter(QStringLiteral("　　开头。"));
    create(14, {{"title", QStringLiteral("第二章")}}, "ignore");
    startApplyingPackage2();
    const std::size_t before = checkouts();
    confirmPackage3(QStringLiteral("第二本书"));
    call(QStringLiteral("sync"), TaskValue::array({false, false}));
    pass(0);

    cos.releaseGets();
    ASSERT_TRUE(waitUntil([&] { return localSequence() == 2; }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 2) << "the package queued behind was applied before the session";
    const qsizetype queued = onWorker<qsizetype>([]() -> QCoro::Task<qsizetype> {
        co_return dynamic_cast<WriteSyncCloud &>(WriterSync::instance().cloud()).queuedTasks();
    });
    EXPECT_EQ(queued, 1) << "the package waits for the session";

    pass(0);
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 4);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(booksNamed(QStringLiteral("第二本书")), 1);
    EXPECT_EQ(checkouts(), before) << "the queued package still followed in order";
}

// The next package, confirmed meanwhile, is applied right after it, in order, and needs no checkout.
TEST_F(AutoSyncApplyTest, APackageConfirmedDuringAnApplyFollowsItWithoutACheckout)
{
    started();
    syncedChapter(QStringLiteral("　　开头。"));
    startApplyingPackage2();
    const std::size_t before = checkouts();

    confirmPackage3(QStringLiteral("第二本书"));
    cos.releaseGets();
    ASSERT_TRUE(quiet());
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(booksNamed(QStringLiteral("别人的书")), 1);
    EXPECT_EQ(booksNamed(QStringLiteral("第二本书")), 1);
    EXPECT_EQ(checkouts(), before) << "the second package was refused while the first was applied";
}

// Instant packages are small and say their own length: one that breaks either is not held, and
// the service's answer to it brings a checkout instead.
TEST_F(AutoSyncTest, AnOversizedOrMislabelledInstantPackageIsNotApplied)
{
    struct Case
    {
        const char *name;
        int nameLength;
        int filesizeOffset;
    };
    const Case cases[] = {
        {"over 2048 bytes", 3000, 0},
        {"length other than named", 4, 1},
    };
    started();
    std::uint32_t id = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageAuthor author(path(QStringLiteral("author%1").arg(id)), QString(32, QLatin1Char('c')));
        const QString title = prose(c.nameLength);
        author.create(12, {{"name", title}});
        // Each case builds on where the device stands, so that a case applied wrongly fails alone.
        const std::int64_t base = localSequence();
        SyncRequest request = requestOf(author, author.commit(base + 1), ++id, std::uint32_t(base));
        ASSERT_EQ(request.datdata().size() > 2048, c.nameLength > 2048);
        request.set_filesize(request.filesize() + std::uint32_t(c.filesizeOffset));
        SyncResponse taken;
        taken.set_requestid(id);
        const std::size_t before = checkouts();
        deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));
        deliver(WriteSyncCloud::syncResponseId, SyncMessageCodec::encode(taken));
        pass(0);
        ASSERT_TRUE(quiet());
        EXPECT_EQ(checkouts(), before + 1);
        EXPECT_EQ(localSequence(), base);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM book WHERE name = '%1'").arg(title)), 0);
    }
}

TEST_F(AutoSyncTest, ManualSyncKeepsCountedRequestsButNotExplicitOnes)
{
    started();
    call(QStringLiteral("setManualSync"), TaskValue::array({true}));
    create(14, {{"title", QStringLiteral("第一章")}}, "important");
    call(QStringLiteral("sync"), TaskValue::array({true, false}));
    pass(10 * 360000);
    EXPECT_EQ(localSequence(), 0);
    EXPECT_EQ(waiting(), 1);
    call(QStringLiteral("sync"), TaskValue::array({false, false}));
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(AutoSyncTest, PushesOfOtherDevicesAreCheckedBeforeTheyApply)
{
    started();
    syncedChapter(QStringLiteral("　　开头。"));
    const std::size_t before = checkouts();

    EXPECT_EQ(failure(QStringLiteral("handleSyncData"),
                  TaskValue::array({103, TaskValue::binary(std::vector<std::uint8_t>())})),
        QStringLiteral("未知云同步数据"));

    SyncRequest request;
    request.set_requestid(77);
    request.set_sequence(1);
    request.set_deviceid("0123456789abcdef0123456789abcdef");
    deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));
    const QString again = [&] {
        try {
            deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }();
    EXPECT_EQ(again, QStringLiteral("即时同步重复 77 1"));
    // This device's own request coming back is not a duplicate.
    request.set_deviceid(deviceId(Device::a).toStdString());
    deliver(WriteSyncCloud::syncRequestId, SyncMessageCodec::encode(request));

    // An answer to a request nobody holds, and a commit that does not follow: one checkout each.
    SyncResponse stray;
    stray.set_requestid(5);
    deliver(WriteSyncCloud::syncResponseId, SyncMessageCodec::encode(stray));
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(checkouts(), before + 1);
    SyncCommit ahead;
    ahead.set_sequence(3);
    ahead.set_resource("u1/3 100");
    deliver(WriteSyncCloud::syncCommitId, SyncMessageCodec::encode(ahead));
    pass(0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(checkouts(), before + 2);
    EXPECT_EQ(localSequence(), 1);
}

struct DebounceCase
{
    std::string name;
    // Requests at their moments (ms after the first) and levels.
    std::vector<std::pair<qint64, const char *>> requests;
    qint64 syncAt;
};

class AutoSyncDebounceTest
    : public AutoSyncTest
    , public testing::WithParamInterface<DebounceCase>
{
};

TEST_P(AutoSyncDebounceTest, TheSessionStartsWhenTheShortestPendingDelayRunsOut)
{
    const DebounceCase &c = GetParam();
    started();
    const std::size_t before = checkouts();
    const DocumentSpecialClient written = create(14, {{"title", QStringLiteral("第一章")}}, "ignore");
    qint64 now = 0;
    for (const auto &[at, level] : c.requests) {
        pass(at - now);
        now = at;
        if (QLatin1String(level) == QLatin1String("fate"))
            call(QStringLiteral("sync"), TaskValue::array({true, false}));
        else
            modify(*stored(written.id), 14, {{"title", QStringLiteral("题%1").arg(at)}}, level);
    }
    pass(c.syncAt - now - 1);
    EXPECT_EQ(checkouts(), before) << "too early";
    pass(1);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(checkouts(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoSyncDebounceTest,
    testing::Values(
        DebounceCase {"writer_typing_pushes_the_sync_back", {{0, "writer"}, {30000, "writer"}}, 94000},
        DebounceCase {
            "a_trivial_change_brings_a_writer_sync_forward", {{0, "writer"}, {1000, "trivial"}}, 16000},
        DebounceCase {
            "a_normal_change_restarts_a_trivial_wait_with_6_s", {{0, "trivial"}, {5000, "normal"}}, 11000},
        DebounceCase {
            "fate_brings_a_counted_request_forward_to_1_s", {{0, "trivial"}, {2000, "fate"}}, 3000}),
    testkit::CaseName());

namespace {

// The push link as the UI thread reports it, except that the question whether it is up can be held
// unanswered: a run of the driver then waits between two of its steps while the engine is idle.
class HoldingLink : public SyncCloudLink
{
public:
    // Read and written on the worker only.
    struct Hold
    {
        bool on = false;
        int waiting = 0;
        Completer<bool> opened;
    };

    HoldingLink(std::shared_ptr<SyncCloudLink> link, std::shared_ptr<Hold> hold)
        : _link(std::move(link))
        , _hold(std::move(hold))
    { }

    QCoro::Task<bool> isNetworkConnected() override { return _link->isNetworkConnected(); }
    QCoro::Task<bool> isSyncConnected() override
    {
        const std::shared_ptr<Hold> hold = _hold;
        const std::shared_ptr<SyncCloudLink> link = _link;
        if (hold->on) {
            ++hold->waiting;
            co_await hold->opened;
            --hold->waiting;
        }
        auto asking = link->isSyncConnected();
        const bool connected = co_await std::move(asking);
        co_return connected;
    }
    QCoro::Task<> sendSyncData(bool toServer, int id, QByteArray bytes, std::int64_t uid) override
    {
        return _link->sendSyncData(toServer, id, std::move(bytes), uid);
    }
    QCoro::Task<int> onlineDeviceCount() override { return _link->onlineDeviceCount(); }
    QCoro::Task<Account> account() override { return _link->account(); }
    void showInfo(const QString &message) override { _link->showInfo(message); }

private:
    std::shared_ptr<SyncCloudLink> _link;
    std::shared_ptr<Hold> _hold;
};

} // namespace

class AutoSyncHeldRunTest;

struct HeldRunCase
{
    const char *name;
    // Brings the driver's run to the point where it asks whether the push link is up, with the hold
    // on from that question.
    std::function<void(AutoSyncHeldRunTest &)> bringToHold;
    // The local sequence once the run is let go and has ended.
    std::int64_t sequenceAfter;
};

// Sign-out asks whether a sync is running: the driver's run counts as one between its steps too.
class AutoSyncHeldRunTest
    : public AutoSyncTest
    , public testing::WithParamInterface<HeldRunCase>
{
public:
    using AutoSyncTest::call;
    using AutoSyncTest::cos;
    using AutoSyncTest::create;
    using AutoSyncTest::edit;
    using AutoSyncTest::pass;
    using AutoSyncTest::writerDelay;

    void holdLink()
    {
        onWorker<void>([held = hold]() -> QCoro::Task<> {
            held->on = true;
            co_return;
        });
    }

    void releaseLink()
    {
        onWorker<void>([held = hold]() -> QCoro::Task<> {
            held->on = false;
            held->opened.complete(true);
            co_return;
        });
    }

    // Whether the driver waits for the held answer (polled, as it asks from the worker).
    bool driverHeld()
    {
        for (const QDeadlineTimer bound(60000); !bound.hasExpired();) {
            settle();
            const int count = onWorker<int>([held = hold]() -> QCoro::Task<int> { co_return held->waiting; });
            if (count == 1)
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    std::int64_t engineStartTime()
    {
        return onWorker<std::int64_t>(
            []() -> QCoro::Task<std::int64_t> { co_return WriterSync::instance().engine().syncStartTime(); });
    }

protected:
    WorkConfig::SyncHooks syncHooks() override
    {
        WorkConfig::SyncHooks hooks;
        std::shared_ptr<ManualScheduler> clock = scheduler;
        std::shared_ptr<HoldingLink::Hold> held = hold;
        hooks.cloud = [clock, held](DocSyncClient &engine) -> std::shared_ptr<SyncCloudHandler> {
            auto link = std::make_shared<HoldingLink>(std::make_shared<UiSyncCloudLink>(), held);
            return std::make_shared<WriteSyncCloud>(engine, std::move(link), *clock);
        };
        return hooks;
    }

    std::shared_ptr<HoldingLink::Hold> hold = std::make_shared<HoldingLink::Hold>();
};

TEST_P(AutoSyncHeldRunTest, TheDriversRunIsSyncingWhileTheEngineWaitsBetweenItsSteps)
{
    started();
    EXPECT_EQ(call(QStringLiteral("isSyncing")), false);
    GetParam().bringToHold(*this);
    ASSERT_TRUE(driverHeld());
    EXPECT_EQ(engineStartTime(), 0) << "the engine runs no session at this point";
    EXPECT_EQ(call(QStringLiteral("isSyncing")), true);

    releaseLink();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(call(QStringLiteral("isSyncing")), false);
    EXPECT_EQ(localSequence(), GetParam().sequenceAfter);
    EXPECT_EQ(waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(SignOut, AutoSyncHeldRunTest,
    testing::Values(
        // The writer level's sync fell due; before the session the driver asks for the push link. A
        // sync that is only due is not running yet.
        HeldRunCase {"before_the_runs_session",
            [](AutoSyncHeldRunTest &test) {
                test.create(14,
                    {{"title", QStringLiteral("第一章")}, {"content", QStringLiteral("　　起。")}}, "writer");
                test.pass(AutoSyncHeldRunTest::writerDelay - 1);
                EXPECT_EQ(test.call(QStringLiteral("isSyncing")), false) << "the sync is only due";
                test.holdLink();
                test.pass(1);
            },
            1},
        // An edit came while the first session uploaded: the run goes on with a second session,
        // which begins by asking for the push link.
        HeldRunCase {"between_the_runs_two_sessions",
            [](AutoSyncHeldRunTest &test) {
                const DocumentSpecialClient written = test.create(14,
                    {{"title", QStringLiteral("第一章")}, {"content", QStringLiteral("　　起。")}},
                    "important");
                test.cos.holdPuts();
                test.pass(2000);
                ASSERT_TRUE(waitUntil([&] { return test.cos.heldPuts() == 1; }));
                test.edit(written.cid, QStringLiteral("　　起，𠀀风。"));
                test.pass(AutoSyncHeldRunTest::writerDelay);
                test.holdLink();
                test.cos.releasePuts();
            },
            2}),
    testkit::CaseName());
