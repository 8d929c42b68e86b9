#include "assembly/app_assembly.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "model/sync_status/sync_island_model.h"
#include "module/account/master.h"
#include "module/book/book_manager.h"
#include "module/messager/messager.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/broker/test_broker.h"
#include "testkit/case_name.h"
#include "testkit/closed_port.h"
#include "testkit/cloud/fake_sync_service.h"
#include "testkit/scoped_environment.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "widget/overlay/overlay_host.h"
#include "widget/sync_status/cloud_sync_float.h"
#include "widget/sync_status/sync_island.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHelpEvent>

#include <gtest/gtest.h>

namespace {

// The account's cloud: one sync service and object store for the whole process, as the program's
// REST client is made once per process. Each test is another computer of the account (a fresh data
// folder), which takes what the earlier ones committed before it uploads.
struct Cloud
{
    Cloud()
    {
        env.set("CORVANE_APP_HOST", QString::fromStdString(service.base()));
        env.set("CORVANE_SYNC_HOST", QString::fromStdString(service.base()));
        env.set("CORVANE_PUSH_PLAIN_TCP", std::nullopt);
    }

    ScopedEnvironment env;
    FakeCosStore store;
    FakeSyncService service {store};
};

Cloud &cloud()
{
    // Made once per process on purpose, like the REST client that reaches it.
    static Cloud *made = new Cloud;
    return *made;
}

const QString kLongToken = QString(60, QLatin1Char('t'));

class AppAssemblyCloudTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        cloud();
        ServicesTest::SetUp();
        _lifecycle = std::make_unique<DesktopAppLifecycle>();
        _lifecycle->construct();
        AppAssembly::install(_lifecycle.get());
        _root.resize(1036, 729);
        _overlay = std::make_unique<OverlayHost>(&_root);
    }
    void TearDown() override
    {
        // The sync that runs ends before the program does (one the engine starts later is stopped
        // with the worker).
        waitUntil([] { return !waitFor(syncManager().isSyncing()); });
        cloud().service.handOut(std::nullopt);
        Messager::instance().destroy();
        QCoreApplication::processEvents();
        AppAssembly::shutdown();
        _lifecycle.reset();
        ServicesTest::TearDown();
    }

    // Starts the program with the network up and signs the account in; its sign-in checkout has
    // ended.
    void signIn(qint64 vipType, qint64 cloudSize, const QString &channel = QString())
    {
        waitFor(_lifecycle->init());
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(kv()));
        waitFor(AppServices::instance().processorLaunch());
        waitFor(AppNetwork::network().listen());
        ASSERT_TRUE(waitUntil([] { return !AppNetwork::network().isDisconnectedNow(); }));
        AccountPo account;
        account.guest();
        account.uid = 31;
        account.token = kLongToken;
        account.sToken = QStringLiteral("short-sync");
        account.sRefreshAt = QDateTime::currentMSecsSinceEpoch();
        account.vipType = vipType;
        account.cloudSize = cloudSize;
        account.channel = channel;
        waitFor(Master::login(account));
        ASSERT_TRUE(waitUntil([] { return !waitFor(syncManager().isSyncing()); }));
    }

    // A new book, and a sync of it asked for at once.
    static void writeAndSync()
    {
        waitFor(bookManager().create(QStringLiteral("长夜"), FileValue {}, QString()));
        waitFor(syncManager().sync());
    }

    static QString logText()
    {
        CommonLog::flush();
        QFile file(CommonLog::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<DesktopAppLifecycle> _lifecycle;
    QWidget _root;
    std::unique_ptr<OverlayHost> _overlay;
};

struct CommitAccount
{
    std::string name;
    qint64 vipType;
    qint64 cloudSize;
    // The commit's "g" (the level) and "h" (the extra space in units of 100 MiB); none: left out.
    std::optional<qint64> g;
    std::optional<qint64> h;
};

void PrintTo(const CommitAccount &c, std::ostream *os)
{
    *os << c.name;
}

class AppAssemblyCommitTest
    : public AppAssemblyCloudTest
    , public ::testing::WithParamInterface<CommitAccount>
{
};

std::optional<qint64> fieldOf(const nlohmann::ordered_json &body, const char *key)
{
    return body.contains(key) ? std::optional<qint64>(body[key].get<qint64>()) : std::nullopt;
}

} // namespace

// The commit of an uploaded package carries the account's level and the extra space it bought, in
// units of 100 MiB and left out when there is none: never the quota in bytes.
TEST_P(AppAssemblyCommitTest, TheCommitCarriesTheLevelAndTheExtraSpace)
{
    const CommitAccount &c = GetParam();
    FakeSyncService &service = cloud().service;
    signIn(c.vipType, c.cloudSize);
    const std::size_t before = service.received("/sync/commit").size();
    const std::uint32_t sequence = service.sequence();
    writeAndSync();
    ASSERT_TRUE(waitUntil([&] { return service.received("/sync/commit").size() > before; }));
    const nlohmann::ordered_json body = service.received("/sync/commit").at(before).json();
    ASSERT_TRUE(body.is_object()) << service.received("/sync/commit").at(before).body;
    EXPECT_EQ(fieldOf(body, "g"), c.g);
    EXPECT_EQ(fieldOf(body, "h"), c.h);
    EXPECT_TRUE(waitUntil([&] { return service.sequence() == sequence + 1; })) << "the package was taken";
}

INSTANTIATE_TEST_SUITE_P(Accounts, AppAssemblyCommitTest,
    ::testing::Values(CommitAccount {"free", 1, 0, std::nullopt, std::nullopt},
        CommitAccount {"free_with_extra_space", 1, 2, std::nullopt, 2},
        CommitAccount {"profession", 3, 0, 3, std::nullopt},
        CommitAccount {"profession_with_extra_space", 3, 30, 3, 30}),
    testkit::CaseName());

// A transfer that meets a closed port: the indicator's error capsule tells it in Chinese, its tooltip
// and the log hold the whole text. The upload fails, or, when earlier computers committed packages,
// their download before it.
TEST_F(AppAssemblyCloudTest, AClosedStoreIsToldInChineseThroughTheIndicator)
{
    const QString failure = cloud().service.sequence() > 0 ? QStringLiteral("下载错误：服务器拒绝连接")
                                                           : QStringLiteral("上传错误：服务器拒绝连接");
    ClosedPort closed;
    // The store's credential, naming a port nothing listens on.
    const std::string credential = cloud().store.credential();
    cloud().service.handOut(credential.substr(0, credential.rfind(' ') + 1) + closed.url().toStdString());
    signIn(1, 0);
    SyncIsland *island = cloudSyncIsland();
    ASSERT_NE(island, nullptr);
    const std::size_t commits = cloud().service.received("/sync/commit").size();
    writeAndSync();
    ASSERT_TRUE(waitUntil([island] { return island->model()->face() == SyncIslandModel::Face::Error; }));
    EXPECT_EQ(island->model()->errorTitle(), QStringLiteral("同步异常"));
    EXPECT_EQ(island->model()->errorMessage(), failure);
    EXPECT_EQ(island->toolTip(), QStringLiteral("同步异常\n") + failure);
    EXPECT_TRUE(waitUntil([&failure] { return logText().contains(QStringLiteral("同步失败，") + failure); }));
    EXPECT_EQ(cloud().service.received("/sync/commit").size(), commits);
}

// The push link of a signed-in account speaks TLS unless the deployment allows plain TCP: on a
// broker that speaks plain MQTT the handshake fails, and the log and the offline badge say so.
TEST_F(AppAssemblyCloudTest, APushLinkRefusedTheHandshakeSaysSo)
{
    signIn(1, 0, SharedBroker::channel());
    SyncIsland *island = cloudSyncIsland();
    ASSERT_NE(island, nullptr);
    const QString failure = QStringLiteral("推送连接失败：TLS握手失败");
    ASSERT_TRUE(waitUntil([island] { return island->model()->face() == SyncIslandModel::Face::Offline; }));
    EXPECT_TRUE(waitUntil([island, &failure] {
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), QPoint(4, 4));
        QCoreApplication::sendEvent(island, &ask);
        return island->toolTip() == QStringLiteral("云同步已暂停\n") + failure;
    })) << island->toolTip().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("MessageClient#connect:disconnected 0x00 ") + failure));
    EXPECT_FALSE(Messager::instance().isConnected());
}
