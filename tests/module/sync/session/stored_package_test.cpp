#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/file/dat_format.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "module/sync/fixture/package_author.h"
#include "module/sync/sync_cloud_handler.h"
#include "testkit/case_name.h"

#include <QFile>

#include <mutex>

#include <gtest/gtest.h>

// A package in the object store is never replaced: a sequence granted twice, two devices racing for
// one lease, an upload or a compaction whose commit never happened. What is stored under a committed
// sequence stays what the service committed, and a device's own leftover is committed only as it is.

namespace {

// Every PUT the store received for the key, as (status, forbids overwrite).
std::vector<std::pair<int, bool>> putsOf(const FakeCosStore &store, const std::string &key)
{
    std::vector<std::pair<int, bool>> puts;
    for (const FakeCosStore::Received &item : store.received()) {
        if (item.method == "PUT" && item.path == "/" + key) {
            const auto forbid = item.headers.find("x-cos-forbid-overwrite");
            puts.push_back({item.status, forbid != item.headers.end() && forbid->second == "true"});
        }
    }
    return puts;
}

QString storedPackageFailure(std::int64_t sequence)
{
    return QStringLiteral("多端并发上传，请向客服反馈(%1)").arg(sequence);
}

// The loopback service grants uploads only to a plain checkout; a compaction's checkout asks for the
// whole-package grant, which this service gives the same way. `beforeWhole` runs when a compaction
// checks out, before the service answers.
class WholeGrantService : public BizSyncService
{
public:
    explicit WholeGrantService(std::function<void()> beforeWhole = {})
        : _beforeWhole(std::move(beforeWhole))
    { }

    QCoro::Task<CheckoutResult> checkout(CheckoutParam param) override
    {
        if (param.intactUpload.value_or(false)) {
            param.applyUpload = true;
            if (_beforeWhole)
                _beforeWhole();
        }
        auto checking = BizSyncService::checkout(param);
        CheckoutResult answer = co_await std::move(checking);
        co_return answer;
    }

private:
    std::function<void()> _beforeWhole;
};

// The cloud driver of these tests: tells how many devices are online and keeps the commit notices.
class OnlineCounter : public SyncCloudHandler
{
public:
    void run(EmergencyLevel, bool) override { }
    QCoro::Task<int> onlineDeviceCount() override
    {
        std::lock_guard lock(_mutex);
        co_return _online;
    }
    QCoro::Task<> handleUploaded(std::int64_t sequence, QString resource) override
    {
        std::lock_guard lock(_mutex);
        _notices << QStringLiteral("%1 %2").arg(sequence).arg(resource);
        co_return;
    }

    void setOnline(int online)
    {
        std::lock_guard lock(_mutex);
        _online = online;
    }
    QStringList notices() const
    {
        std::lock_guard lock(_mutex);
        return _notices;
    }
    void clearNotices()
    {
        std::lock_guard lock(_mutex);
        _notices.clear();
    }

private:
    mutable std::mutex _mutex;
    int _online = 1;
    QStringList _notices;
};

} // namespace

class StoredPackageTest : public CloudSyncFixture
{
protected:
    WorkConfig::SyncHooks syncHooks() override
    {
        WorkConfig::SyncHooks hooks;
        std::shared_ptr<OnlineCounter> driver = counter;
        hooks.cloud = [driver](DocSyncClient &) -> std::shared_ptr<SyncCloudHandler> { return driver; };
        return hooks;
    }

    // Compactions of the running device get the whole-package grant from now on.
    void grantWholePackages(std::function<void()> beforeWhole = {})
    {
        onWorker<void>([beforeWhole]() -> QCoro::Task<> {
            DocSyncClient &engine = WriterSync::instance().engine();
            engine.setSessionSteps(std::make_shared<DocSyncSessionSteps>(
                engine, std::make_shared<WholeGrantService>(beforeWhole)));
            co_return;
        });
    }
    void switchCompressionOn()
    {
        onWorker<void>([]() -> QCoro::Task<> {
            auto flagging = WriterSync::instance().engine().setCompress(true);
            co_await std::move(flagging);
        });
    }
    bool compressionOn()
    {
        return onWorker<bool>(
            []() -> QCoro::Task<bool> { co_return WriterSync::instance().engine().needCompress(); });
    }
    // One compaction step on its own (outside a session), as the session runs it; answers its
    // failure or "".
    QString compressNow(std::function<void()> beforeWhole = {})
    {
        return onWorker<QString>([beforeWhole]() -> QCoro::Task<QString> {
            DocSyncClient &engine = WriterSync::instance().engine();
            DocSyncSessionSteps steps(engine, std::make_shared<WholeGrantService>(beforeWhole));
            try {
                auto compressing = steps.compress();
                co_await std::move(compressing);
            } catch (...) {
                co_return DocSyncClient::errorText(std::current_exception());
            }
            co_return QString();
        });
    }
    int commits() const { return int(service.received("/sync/commit").size()); }
    std::string key(std::uint32_t sequence) const { return cos.keyPrefix() + std::to_string(sequence); }

    std::shared_ptr<OnlineCounter> counter = std::make_shared<OnlineCounter>();
};

// The service grants a sequence it committed already: the device's package must not take the place
// of the committed one, which every other device downloads by that sequence and the size the service
// keeps for it.
TEST_F(StoredPackageTest, ASequenceGrantedAgainKeepsItsCommittedPackage)
{
    const DocumentSpecialClient fromA
        = chapter(QStringLiteral("第一章"), QStringLiteral("　　甲机写下的字𠀀"));
    ASSERT_EQ(sync(), "");
    const std::string committed = *cos.object(key(1));

    switchTo(Device::b);
    const DocumentSpecialClient fromB = chapter(QStringLiteral("乙章"), QStringLiteral("　　乙机的正文"));
    service.grantSequenceNext(1);
    EXPECT_EQ(sync(), storedPackageFailure(1));
    EXPECT_EQ(cos.object(key(1)), committed);
    EXPECT_EQ(service.sequence(), 1u);
    EXPECT_EQ(service.packages().at(1).filesize, committed.size());
    EXPECT_FALSE(service.leaseHolder().has_value());
    for (const auto &[status, forbids] : putsOf(cos, key(1)))
        EXPECT_TRUE(forbids) << status;
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(chapterText("content", fromA.cid), "　　甲机写下的字𠀀");

    // Once the service grants the next sequence, B's chapter goes up and A gets it.
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 2);
    switchTo(Device::a);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", fromB.cid), "　　乙机的正文");
    EXPECT_EQ(chapterText("content", fromA.cid), "　　甲机写下的字𠀀");
}

// Another device takes the same lease and commits under the sequence while this device's upload is
// on its way: this device's upload fails and leaves the other's package in place; its own change
// goes up at the next sequence.
TEST_F(StoredPackageTest, TwoDevicesRacingForOneLeaseLeaveTheFirstCommitInPlace)
{
    const DocumentSpecialClient mine = chapter(QStringLiteral("第一章"), QStringLiteral("　　本机正文"));
    PackageAuthor other(path("other"), QString(32, QLatin1Char('c')));
    const QString theirs
        = other.create(14, {{"title", QStringLiteral("他章")}, {"content", QStringLiteral("　　他机正文")}});
    QFile package(other.commit(1));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const std::string otherBytes = package.readAll().toStdString();

    cos.holdPuts();
    startSync();
    ASSERT_TRUE(waitUntil([&] { return cos.heldPuts() == 1; }));
    service.addPackage(otherBytes);
    cos.releasePuts();
    EXPECT_EQ(finishSync(), storedPackageFailure(1));
    EXPECT_EQ(cos.object(key(1)), otherBytes);
    EXPECT_EQ(service.sequence(), 1u);
    EXPECT_EQ(waiting(), 1);

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(cos.object(key(1)), otherBytes);
    EXPECT_EQ(chapterText("content", theirs), "　　他机正文");

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", theirs), "　　他机正文");
    EXPECT_EQ(chapterText("content", mine.cid), "　　本机正文");
}

// A commit that was refused leaves the uploaded object behind. When nothing changed meanwhile, the
// next session's package is that very object: it is committed as it is, without a second upload
// that replaces it.
TEST_F(StoredPackageTest, ALeftoverOfTheSamePackageIsCommittedAsItIs)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　初稿𠀀"));
    service.commitErrorNext(SyncErrorCode::invalidUpload);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::invalidUpload));
    const std::string leftover = cos.object(key(1)).value_or("");
    ASSERT_FALSE(leftover.empty());

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(service.sequence(), 1u);
    EXPECT_EQ(localSequence(), 1);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(cos.object(key(1)), leftover);
    const auto puts = putsOf(cos, key(1));
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0], std::make_pair(200, true));
    EXPECT_EQ(puts[1], std::make_pair(409, true));
    EXPECT_EQ(filesBelow(documentDir() + "/commit"), QStringList());

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　初稿𠀀");
}

// The same after the author wrote on: the leftover is committed as it is, and the newer text
// follows in the next package; no device ever sees the object of sequence 1 replaced.
TEST_F(StoredPackageTest, ALeftoverIsCommittedAsItIsAndTheNewerEditFollows)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　初稿"));
    service.commitErrorNext(SyncErrorCode::invalidUpload);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::invalidUpload));
    const std::string leftover = cos.object(key(1)).value_or("");
    ASSERT_FALSE(leftover.empty());
    modify(*stored(written.id), 14, {{"content", QStringLiteral("　　定稿𠀀")}});
    const DocumentSpecialClient later = chapter(QStringLiteral("第二章"), QStringLiteral("　　新章"));

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(service.sequence(), 2u);
    EXPECT_EQ(cos.object(key(1)), leftover);
    for (const auto &[status, forbids] : putsOf(cos, key(1)))
        EXPECT_TRUE(forbids) << status;
    EXPECT_EQ(chapterText("content", written.cid), "　　定稿𠀀");
    EXPECT_EQ(filesBelow(documentDir() + "/commit"), QStringList());

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　定稿𠀀");
    EXPECT_EQ(chapterText("content", later.cid), "　　新章");
    EXPECT_EQ(waiting(), 0);
}

// A compaction whose commit the service refused leaves its whole package in the store; the next
// session commits it instead of failing at that sequence for ever.
TEST_F(StoredPackageTest, ACompactionWhoseCommitWasRefusedGoesThroughNext)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　压缩前𠀀"));
    ASSERT_EQ(sync(), "");
    grantWholePackages();
    switchCompressionOn();
    service.commitErrorNext(SyncErrorCode::invalidUpload);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::invalidUpload));
    EXPECT_TRUE(compressionOn());
    EXPECT_FALSE(service.leaseHolder().has_value());
    const std::string whole = cos.object(key(2)).value_or("");
    ASSERT_FALSE(whole.empty());

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(sync(), "");
    EXPECT_FALSE(compressionOn());
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(service.sequence(), 2u);
    EXPECT_EQ(cos.object(key(2)), whole);
    for (const auto &[status, forbids] : putsOf(cos, key(2)))
        EXPECT_TRUE(forbids) << status;
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList({"2.intact"}));
    EXPECT_EQ(filesBelow(documentDir() + "/commit"), QStringList());

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　压缩前𠀀");
}

// The author writes on after a refused compaction: the next upload is granted the compaction's
// sequence, whose object is the whole package. That package is committed as it is (the compaction
// is done), and the new text follows as the next package.
TEST_F(StoredPackageTest, ARefusedCompactionIsCommittedBeforeTheNextEditGoesUp)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　压缩前"));
    ASSERT_EQ(sync(), "");
    grantWholePackages();
    switchCompressionOn();
    service.commitErrorNext(SyncErrorCode::invalidUpload);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::invalidUpload));
    const std::string whole = cos.object(key(2)).value_or("");
    ASSERT_FALSE(whole.empty());
    modify(*stored(written.id), 14, {{"content", QStringLiteral("　　压缩后又写𠀀")}});

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(waiting(), 0);
    EXPECT_FALSE(compressionOn());
    EXPECT_EQ(service.sequence(), 3u);
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(cos.object(key(2)), whole);
    EXPECT_EQ(service.packages().at(2).filesize, whole.size());

    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　压缩后又写𠀀");
}

// The compaction ends quietly, its flag left on and the lease given back, when the library or the
// cloud is not ready for it; nothing reaches the store.
struct CompactionRefusal
{
    const char *name;
    // Makes the library or the cloud unready; answers what runs while the compaction checks out.
    std::function<std::function<void()>(StoredPackageTest &, const DocumentSpecialClient &)> arrange;
};

void PrintTo(const CompactionRefusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class CompactionRefusalTest
    : public StoredPackageTest
    , public testing::WithParamInterface<CompactionRefusal>
{
public:
    void exec(const QString &sql) { EngineFixture::exec(sql); }
    DocumentSpecialClient change(const DocumentSpecialClient &record)
    {
        return modify(*stored(record.id), 14, {{"content", QStringLiteral("　　未上传的改动")}});
    }
    FakeSyncService &cloudService() { return service; }
    PackageAuthor &author()
    {
        if (!_author)
            _author = std::make_unique<PackageAuthor>(path("other"), QString(32, QLatin1Char('c')));
        return *_author;
    }

private:
    std::unique_ptr<PackageAuthor> _author;
};

TEST_P(CompactionRefusalTest, EndsQuietlyWithTheFlagLeftOn)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　正文"));
    ASSERT_EQ(sync(), "");
    switchCompressionOn();
    const std::function<void()> beforeWhole = GetParam().arrange(*this, written);
    const auto checkouts = service.received("/sync/checkout").size();

    EXPECT_EQ(compressNow(beforeWhole), "");
    EXPECT_TRUE(compressionOn());
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(putsOf(cos, key(2)).size(), 0u);
    EXPECT_FALSE(service.leaseHolder().has_value());
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList());
    EXPECT_LE(service.received("/sync/checkout").size(), checkouts + 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, CompactionRefusalTest,
    testing::Values(
        // "不满足上传条件：文档变化量不正常"
        CompactionRefusal {"a change waits for upload",
            [](StoredPackageTest &test, const DocumentSpecialClient &written) -> std::function<void()> {
                static_cast<CompactionRefusalTest &>(test).change(written);
                return {};
            }},
        // "不满足上传条件：文档存在冲突属性"
        CompactionRefusal {"a document is in conflict",
            [](StoredPackageTest &test, const DocumentSpecialClient &written) -> std::function<void()> {
                static_cast<CompactionRefusalTest &>(test).exec(
                    QStringLiteral("UPDATE document SET conflict = 8 WHERE id = %1").arg(written.id));
                return {};
            }},
        // "不满足上传条件：文档等待修复": its value here is not the cloud's, and would replace the
        // newer one everywhere.
        CompactionRefusal {"a document waits for its repair",
            [](StoredPackageTest &test, const DocumentSpecialClient &written) -> std::function<void()> {
                static_cast<CompactionRefusalTest &>(test).exec(
                    QStringLiteral("UPDATE document SET status = 1 WHERE id = %1").arg(written.id));
                return {};
            }},
        // "不满足上传条件": another device committed first, the checkout lists its package.
        CompactionRefusal {"the checkout lists a package",
            [](StoredPackageTest &test, const DocumentSpecialClient &) -> std::function<void()> {
                auto &self = static_cast<CompactionRefusalTest &>(test);
                self.author().create(14, {{"title", QStringLiteral("他章")}});
                QFile package(self.author().commit(2));
                EXPECT_TRUE(package.open(QIODevice::ReadOnly));
                const std::string bytes = package.readAll().toStdString();
                FakeSyncService *cloud = &self.cloudService();
                return [cloud, bytes] { cloud->addPackage(bytes); };
            }}),
    testkit::CaseName());

// After the package the checkout listed is applied, the next session compacts.
TEST_F(StoredPackageTest, ACompactionAfterAnotherDevicesCommitWaitsForTheNextSession)
{
    chapter(QStringLiteral("第一章"), QStringLiteral("　　正文"));
    ASSERT_EQ(sync(), "");
    PackageAuthor other(path("other"), QString(32, QLatin1Char('c')));
    const QString theirs = other.create(14, {{"title", QStringLiteral("他章")}});
    QFile package(other.commit(2));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const std::string bytes = package.readAll().toStdString();
    bool added = false;
    FakeSyncService *cloud = &service;
    grantWholePackages([cloud, bytes, &added] {
        if (!std::exchange(added, true))
            cloud->addPackage(bytes);
    });
    switchCompressionOn();
    EXPECT_EQ(sync(), "");
    EXPECT_TRUE(compressionOn());
    EXPECT_FALSE(service.leaseHolder().has_value());
    EXPECT_EQ(sync(), "");
    EXPECT_FALSE(compressionOn());
    EXPECT_EQ(localSequence(), 3);
    EXPECT_EQ(chapterText("title", theirs), "他章");
}

// A committed compaction tells the other devices its new cloud size unless this device is the only
// one online.
struct OnlineCase
{
    const char *name;
    int online;
    bool told;
};

void PrintTo(const OnlineCase &online, std::ostream *out)
{
    *out << online.name;
}

class CompactionNoticeTest
    : public StoredPackageTest
    , public testing::WithParamInterface<OnlineCase>
{
};

TEST_P(CompactionNoticeTest, TellsTheOtherDevicesWhenAnyMayListen)
{
    chapter(QStringLiteral("第一章"), QStringLiteral("　　正文"));
    counter->setOnline(1);
    ASSERT_EQ(sync(), "");
    counter->setOnline(GetParam().online);
    counter->clearNotices();
    grantWholePackages();
    switchCompressionOn();
    EXPECT_EQ(sync(), "");
    EXPECT_FALSE(compressionOn());
    const nlohmann::ordered_json commit = service.received("/sync/commit").back().json();
    ASSERT_EQ(commit["e"], 1);
    const QStringList expected = GetParam().told
        ? QStringList {QStringLiteral("2 %1").arg(commit["c"].get<std::int64_t>())}
        : QStringList {};
    EXPECT_EQ(counter->notices(), expected);
}

INSTANTIATE_TEST_SUITE_P(Online, CompactionNoticeTest,
    testing::Values(OnlineCase {"only this device", 1, false}, OnlineCase {"two devices", 2, true},
        OnlineCase {"nobody can tell", -1, true}),
    testkit::CaseName());
