#include "assembly/app_assembly.h"
#include "assembly_fixture.h"
#include "data/api/api_setup.h"
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_fixture.h"
#include "data/database/writer/writer_migration_work.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "model/sync_status/sync_island_model.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "module/book/book_manager.h"
#include "module/hotkey/hotkeys.h"
#include "module/messager/messager.h"
#include "module/notice/notice_center.h"
#include "module/sound/sound_output.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/app_write_words_env.h"
#include "module/write/speech/environment_sound_manage.h"
#include "module/write/write_data_manager.h"
#include "pages/startup_failure_screen.h"
#include "testkit/file_size_limit.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/device/devices.h"
#include "tool/resource/app_font_manager.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/dialog/base_dialog.h"
#include "widget/overlay/overlay_host.h"
#include "widget/sync_status/cloud_sync_float.h"
#include "widget/sync_status/sync_btn.h"
#include "widget/sync_status/sync_island.h"
#include "window/window_container.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kLongToken = QString(60, QLatin1Char('t'));

class AppAssemblyTest : public AssemblyFixture
{
protected:
    // An account row in the account file and the setting that makes it current.
    void storeAccount(qint64 uid, const QString &token)
    {
        AppUserDatabaseEffects effects;
        AccountPo account;
        account.guest();
        account.uid = uid;
        account.token = token;
        UserDatabase::init(home(), effects).accountDao().createOrUpdate(account);
        waitFor(kv().setInt(QStringLiteral("MasterUid"), uid));
    }

    bool hasDatabase(const QString &name) const
    {
        return QFileInfo(path(QStringLiteral("db/") + name)).size() > 0;
    }
};

struct StoredAccount
{
    const char *name;
    qint64 uid;
    QString token;
    bool logged;
    QString invalidReason;
};

void PrintTo(const StoredAccount &c, std::ostream *os)
{
    *os << c.name;
}

class AppAssemblyStartTest
    : public AppAssemblyTest
    , public ::testing::WithParamInterface<StoredAccount>
{
};

} // namespace

// Start-up opens the account file and the writer database of the stored account, loads it as the
// current account and tells the life cycle what it needs of it.
TEST_P(AppAssemblyStartTest, OpensTheStoresOfTheStoredAccount)
{
    const StoredAccount &c = GetParam();
    if (c.uid > 0)
        storeAccount(c.uid, c.token);
    waitFor(_lifecycle->init());

    EXPECT_TRUE(hasDatabase(QStringLiteral("user_database.db")));
    EXPECT_TRUE(hasDatabase(QStringLiteral("writer_database_%1.db").arg(c.uid)));
    EXPECT_EQ(WriterDatabaseUi::db().uid(), c.uid);
    EXPECT_EQ(Master::uid(), c.uid);
    const auto &services = AppServices::instance();
    EXPECT_EQ(services.masterUid(), c.uid);
    EXPECT_EQ(services.masterIsUserLogged(), c.logged);
    EXPECT_EQ(services.masterInvalidReason(), c.invalidReason);
    // The guest is written on the first start.
    EXPECT_TRUE(waitUntil([] { return kv().getInt(QStringLiteral("MasterUid")).has_value(); }));
}

INSTANTIATE_TEST_SUITE_P(Accounts, AppAssemblyStartTest,
    ::testing::Values(StoredAccount {"FirstStartGuest", 0, {}, false, QStringLiteral("none")},
        StoredAccount {"SignedIn", 7, kLongToken, true, QStringLiteral("none")},
        StoredAccount {"LoginExpired", 7, QStringLiteral("expired"), false, QStringLiteral("expired")},
        StoredAccount {
            "DeviceDeleted", 9, QStringLiteral("deviceDeleted"), false, QStringLiteral("deviceDeleted")}),
    [](const auto &info) { return std::string(info.param.name); });

// The steps the life cycle, the exit question and the database upgrade run are the program's own
// after install (tests below replace some of them to count calls; left empty, each did nothing).
TEST_F(AppAssemblyTest, InstallFillsTheStepsOfAccountsNoticesAndSync)
{
    const AppServices &services = AppServices::instance();
    const struct
    {
        const char *name;
        bool filled;
    } steps[] = {
        {"refreshUserInfoProfileMember", bool(services.refreshUserInfoProfileMember)},
        {"noticeMasterStartup", bool(services.noticeMasterStartup)},
        {"noticeLogin", bool(services.noticeLogin)},
        {"noticeClear", bool(services.noticeClear)},
        {"syncResetDocumentSize", bool(services.syncResetDocumentSize)},
        {"showSyncCloudDialog", bool(services.showSyncCloudDialog)},
        {"writeRecordCheck", bool(services.writeRecordCheck)},
    };
    for (const auto &step : steps)
        EXPECT_TRUE(step.filled) << step.name;
}

// A writer database from a version-8 release, opened the way the program opens it, keeps the work its
// upgrade leaves until that work has run: the words-file repair runs 2 s after the open, the size
// recount once a sync manager can recount (5 s after an open), and neither runs again.
TEST_F(AppAssemblyTest, UpgradedWriterDatabaseKeepsItsWorkUntilItHasRun)
{
    QDir().mkpath(path(QStringLiteral("db")));
    writer_fixture::build(path(QStringLiteral("db/writer_database_0.db")), 8);
    // The first stage makes the device identity, which the repair reads.
    waitFor(_lifecycle->init());
    EXPECT_EQ(WriterDatabaseUi::db().database().userVersion(), WriterDatabaseUi::version);
    const QString key = QStringLiteral("WriterMigrationWork:0");
    const QStringList both {QStringLiteral("resetDocumentSize"), QStringLiteral("repairWriteRecordWords")};
    EXPECT_EQ(kv().getStringList(key).value_or(QStringList()), both);

    const QStringList recountOnly {QStringLiteral("resetDocumentSize")};
    EXPECT_TRUE(waitUntil([&] { return kv().getStringList(key).value_or(QStringList()) == recountOnly; }));

    int recounts = 0;
    AppServices::instance().syncResetDocumentSize = [&recounts]() -> QCoro::Task<> {
        ++recounts;
        co_return;
    };
    AppAssembly::migrationWork()->start(0);
    EXPECT_TRUE(waitUntil([&key] { return !kv().containsKey(key); }));
    EXPECT_EQ(recounts, 1);
    AppServices::instance().syncResetDocumentSize = nullptr;
}

// A login switches the writer database and reaches the life cycle's account hooks; signing out
// stops the account services through them.
TEST_F(AppAssemblyTest, LoginAndLogoutReachTheLifeCycle)
{
    waitFor(_lifecycle->init());
    auto &services = AppServices::instance();
    int logins = 0;
    int cleared = 0;
    services.noticeLogin = [&] { ++logins; };
    services.noticeClear = [&] { ++cleared; };

    AccountPo account;
    account.guest();
    account.uid = 12;
    account.token = kLongToken;
    waitFor(Master::login(account));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 12);
    EXPECT_TRUE(hasDatabase(QStringLiteral("writer_database_12.db")));
    EXPECT_EQ(services.masterUid(), 12);
    EXPECT_TRUE(services.masterIsUserLogged());

    // Signing out also releases the ambient sound.
    EnvironmentSoundManage &sounds = EnvironmentSoundManage::getInstance();
    sounds.player(QStringLiteral("自然"), QStringLiteral("rain"));
    int soundStops = 0;
    QObject context;
    QObject::connect(&sounds, &EnvironmentSoundManage::soundStatusChanged, &context, [&] { ++soundStops; });

    waitFor(Master::logout());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_TRUE(sounds.players().isEmpty());
    EXPECT_EQ(soundStops, 1);
    services.noticeLogin = nullptr;
    services.noticeClear = nullptr;
}

// The floating sync indicator comes with a login, over the main window's top centre, and goes with
// the logout; a second login while it exists makes no second one.
TEST_F(AppAssemblyTest, TheFloatingSyncIndicatorFollowsTheAccount)
{
    QWidget root;
    root.resize(800, 600);
    OverlayHost overlay(&root);
    waitFor(_lifecycle->init());
    const auto &services = AppServices::instance();
    if (!Devices::get().isReady())
        waitFor(Devices::get().init(kv()));
    waitFor(services.processorLaunch());
    ASSERT_EQ(cloudSyncIsland(), nullptr);

    AccountPo account;
    account.guest();
    account.uid = 12;
    account.token = kLongToken;
    waitFor(Master::login(account));
    SyncIsland *island = cloudSyncIsland();
    ASSERT_NE(island, nullptr) << "a login starts the indicator";
    EXPECT_EQ(island->parentWidget(), &root);
    EXPECT_EQ(island->x(), (800 - SyncIsland::capsuleWidth) / 2);
    _lifecycle->onMasterStatus(true);
    EXPECT_EQ(cloudSyncIsland(), island) << "at most one";

    // The sign-in's checkout runs first (and fails here, with no service): sign-out waits for it.
    ASSERT_TRUE(waitUntil([] { return !waitFor(syncManager().isSyncing()); }));
    waitFor(Master::logout());
    EXPECT_EQ(cloudSyncIsland(), nullptr) << "a logout closes it";
}

// The offline badge's "重新连接" asks the push connection to connect; with none configured the
// connection says so.
TEST_F(AppAssemblyTest, TheOfflineBadgeReconnectsThePushConnection)
{
    Messager::instance().destroy();
    QStringList toasts;
    QObject context;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
        [&toasts](const QString &text) { toasts << text; });
    ASSERT_TRUE(SyncIslandModel::hooks().reconnect);
    SyncIslandModel::hooks().reconnect();
    EXPECT_TRUE(waitUntil([&toasts] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("未配置服务")});
}

// An invalid login leaves its reason in the account and raises the desktop's one prompt.
TEST_F(AppAssemblyTest, InvalidLoginShowsTheTokenPrompt)
{
    storeAccount(5, kLongToken);
    waitFor(_lifecycle->init());
    ASSERT_TRUE(AppServices::instance().masterIsUserLogged());

    // The prompt needs a navigator to open in.
    RouteNavigator navigator;
    navigator.push(QStringLiteral("/"));
    Routes::setRoot(&navigator);

    waitFor(Master::invalidToken(InvalidType::userLoginLimit));
    EXPECT_EQ(AppServices::instance().masterInvalidReason(), QStringLiteral("userLoginLimit"));
    EXPECT_FALSE(AppServices::instance().masterIsUserLogged());
    EXPECT_TRUE(waitUntil([this] { return _lifecycle->tokenInvalidShowing(); }));
    EXPECT_EQ(navigator.routes().size(), 2);
    Routes::setRoot(nullptr);
}

// The first start turns the draft store on in the documents folder, and only when that folder exists.
TEST_F(AppAssemblyTest, FirstStartDraftStore)
{
    const auto &services = AppServices::instance();
    ASSERT_TRUE(services.enableManuscriptStore);
    services.enableManuscriptStore(path(QStringLiteral("no-documents/存稿")));
    QDir().mkpath(path(QStringLiteral("documents")));
    services.enableManuscriptStore(path(QStringLiteral("documents/存稿")));
    ASSERT_TRUE(waitUntil([] { return kv().containsKey(QStringLiteral("StoreLocation")); }));
    EXPECT_TRUE(kv().getString(QStringLiteral("StoreLocation"))->contains(QStringLiteral("documents/存稿")));
    EXPECT_TRUE(QDir(path(QStringLiteral("documents/存稿"))).exists());
    EXPECT_FALSE(QDir(path(QStringLiteral("no-documents"))).exists());
}

// The questions whose wrong answer loses data are installed by the assembly and answered by the sync
// engine: a new guest has nothing unsynced and no sync running. Without them start-up fails.
TEST_F(AppAssemblyTest, SafetyQueriesAreInstalledAndAnswered)
{
    EXPECT_EQ(AppAssembly::missingSafetyQueries(), QStringList());
    waitFor(_lifecycle->init());
    const auto &services = AppServices::instance();
    // The worker sets its sync engine up when it is ready; it reads the device identity.
    if (!Devices::get().isReady())
        waitFor(Devices::get().init(kv()));
    waitFor(services.processorLaunch());
    ASSERT_TRUE(services.syncHasSynced);
    EXPECT_TRUE(waitFor(services.syncHasSynced()));
    EXPECT_FALSE(waitFor(services.syncHasConflicted()));

    AppServices::instance().syncHasSynced = nullptr;
    EXPECT_EQ(AppAssembly::missingSafetyQueries(), QStringList {QStringLiteral("syncHasSynced")});
    EXPECT_EQ(AppServices().missingSafetyQueries(), QStringList {QStringLiteral("syncHasSynced")});
    AppAssembly::install(_lifecycle.get());
    EXPECT_EQ(AppAssembly::missingSafetyQueries(), QStringList());
}

// The desktop's own services reach the shared ones: the global-hotkey service and the boss key's
// action (on this offscreen platform the service says it is unavailable and start-up goes on), the
// sound output, and the application font read from its setting.
TEST_F(AppAssemblyTest, HotkeysSoundAndFontsAreInstalled)
{
    const auto &services = AppServices::instance();
    ASSERT_TRUE(services.hotkeysStart);
    ASSERT_TRUE(services.hotkeysStop);
    services.hotkeysStart();
    ASSERT_NE(hotkeys().service(), nullptr);
    EXPECT_FALSE(hotkeys().service()->isAvailable());
    EXPECT_FALSE(hotkeys().service()->unavailableText().isEmpty());
    EXPECT_TRUE(hotkeys().bossKey().action());
    services.hotkeysStop();

    EXPECT_NE(SoundOutput::installed(), nullptr);
    waitFor(kv().setString(AppFontManager::appFontKey, FontInfo::systemDefault().toJson()));
    EXPECT_EQ(AppThemes::appFontFamily(), std::nullopt);
    waitFor(kv().setString(AppFontManager::appFontKey, FontInfo::appSelf().toJson()));
    EXPECT_EQ(AppThemes::appFontFamily(), std::optional<QString>(QStringLiteral("app")));
}

namespace {

BaseDialog *openOverlayDialog()
{
    OverlayHost *host = OverlayHost::instance();
    for (const auto &layer : host ? host->layers() : QList<QPointer<QWidget>>()) {
        if (auto *dialog = layer ? layer->findChild<BaseDialog *>() : nullptr; dialog && dialog->isOpen())
            return dialog;
    }
    return nullptr;
}

} // namespace

// A start that failed (here on a full disk: no file may grow) brings the window up with the failure
// and ran nothing that could be synced: closing its window asks nothing and closes it.
TEST_F(AppAssemblyTest, AStartThatFailedClosesAtOnce)
{
    std::unique_ptr<WindowContainer> window;
    {
        const FileSizeLimit full(0);
        ASSERT_TRUE(full.active());
        window = std::make_unique<WindowContainer>(_lifecycle.get());
        window->showWithFirstPage({});
        ASSERT_TRUE(waitUntil([&] { return window->findChild<StartupFailureScreen *>() != nullptr; }))
            << "the start did not fail";
    }
    EXPECT_TRUE(_lifecycle->startupFailed());
    EXPECT_TRUE(window->isVisible()) << "the failure of start-up is not on screen";
    auto closing = window->onWindowClose();
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible() || openOverlayDialog(); }));
    BaseDialog *asked = openOverlayDialog();
    EXPECT_EQ(asked, nullptr) << "the close asked a question";
    EXPECT_FALSE(window->isVisible());
    if (asked) {
        asked->dismiss();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor(std::move(closing)));
    window.reset();
}

// Every required hook of the program is filled by the life cycle's own steps and the assembly, as
// the program starts; start-up names any that is not. The optional ones each state what they do
// when empty.
TEST_F(AppAssemblyTest, TheRealAssemblyLeavesNoRequiredSlotEmpty)
{
    AppAssembly::shutdown();
    for (HookBag *bag : AppAssembly::hookBags())
        bag->clear();
    DesktopAppLifecycle lifecycle;
    lifecycle.construct();
    ASSERT_NO_THROW(AppAssembly::install(&lifecycle));
    EXPECT_EQ(AppAssembly::missingRequired(), QStringList());

    QStringList required;
    QStringList optional;
    for (const HookBag *bag : AppAssembly::hookBags()) {
        EXPECT_EQ(bag->missingRequired(), QStringList()) << bag->bagName();
        required << bag->requiredSlots();
        optional << bag->optionalSlots();
    }
    EXPECT_EQ(optional,
        QStringList({"AppServices.timeInit", "AppServices.storesPrepare", "AppServices.inRooming",
            "AppServices.writeRoomOnForeground", "AppServices.writeRoomOnBackground",
            "AppServices.writeRoomStartupCheck", "AppServices.inSpellingRoom",
            "AppServices.spellingStartupCheck", "AppServices.spellingAutoEntryInvite",
            "AppServices.caretChannel", "AppMasterEnv::Hooks.isWriteRoomActive",
            "AppMasterEnv::Hooks.endSpellingGame", "AppMasterEnv::Hooks.giveUpWriteRoom",
            "AppWriteWordsEnv::Hooks.onWordsInput", "SyncIslandModel::Hooks.pushFailure",
            "ProcessWork::Setup.finish", "SpellingRoomEntry.gotoSpellingRoom",
            "SpellingRoomEntry.initSpellingFloat"}));
    EXPECT_EQ(required.size(), 77) << required.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(required.contains(QStringLiteral("AppServices.gotoLogin")));
    EXPECT_TRUE(required.contains(QStringLiteral("AppWriteWordsEnv::Hooks.countBooks")));
}

// Without the life cycle's own steps (its construct() fills them) start-up fails at once and names
// each empty one.
TEST_F(AppAssemblyTest, InstallFailsNamingTheEmptyRequiredSlots)
{
    AppServices::instance().clear();
    try {
        AppAssembly::install(_lifecycle.get());
        ADD_FAILURE() << "started with empty steps";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("启动失败：未装配 AppServices.devicesInit, AppServices.networkListen, "
                           "AppServices.networkRefresh"));
    }
}

struct EmptiedSlot
{
    const char *name;
    std::function<void()> empty;
    QString named;
};

void PrintTo(const EmptiedSlot &c, std::ostream *os)
{
    *os << c.name;
}

class AppAssemblyEmptiedSlotTest
    : public AppAssemblyTest
    , public ::testing::WithParamInterface<EmptiedSlot>
{
};

// The check sees every bag: a slot emptied after start-up is named with its bag.
TEST_P(AppAssemblyEmptiedSlotTest, AnEmptiedRequiredSlotIsNamed)
{
    ASSERT_EQ(AppAssembly::missingRequired(), QStringList());
    GetParam().empty();
    EXPECT_EQ(AppAssembly::missingRequired(), QStringList {GetParam().named});
}

INSTANTIATE_TEST_SUITE_P(Bags, AppAssemblyEmptiedSlotTest,
    ::testing::Values(EmptiedSlot {"AppServices", [] { AppServices::instance().noticeClear = nullptr; },
                          QStringLiteral("AppServices.noticeClear")},
        EmptiedSlot {"AppMasterEnv",
            [] { static_cast<AppMasterEnv &>(Master::env()).hooks().closePushLink = nullptr; },
            QStringLiteral("AppMasterEnv::Hooks.closePushLink")},
        EmptiedSlot {"AppWriteWordsEnv", [] { appWriteWordsEnv().hooks().countBooks = nullptr; },
            QStringLiteral("AppWriteWordsEnv::Hooks.countBooks")},
        EmptiedSlot {"SyncIslandModel", [] { SyncIslandModel::hooks().gotoLogin = nullptr; },
            QStringLiteral("SyncIslandModel::Hooks.gotoLogin")}),
    [](const auto &info) { return std::string(info.param.name); });

// The services the push connection, the notices and the REST client make for themselves leave no
// required slot empty.
TEST_F(AppAssemblyTest, StandardServicesLeaveNoRequiredSlotEmpty)
{
    waitFor(_lifecycle->init()); // the REST client's setup reads the device identity
    const struct
    {
        const char *name;
        QStringList missing;
        qsizetype required;
        QStringList optional;
    } bags[] = {
        {"Messager", Messager::Services::standard().missingRequired(),
            Messager::Services::standard().requiredSlots().size(),
            Messager::Services::standard().optionalSlots()},
        {"NoticeCenter", NoticeCenter::Services::standard().missingRequired(),
            NoticeCenter::Services::standard().requiredSlots().size(),
            NoticeCenter::Services::standard().optionalSlots()},
        {"ApiSetup", ApiSetup::standard(nullptr).missingRequired(),
            ApiSetup::standard(nullptr).requiredSlots().size(), ApiSetup::standard(nullptr).optionalSlots()},
    };
    const struct
    {
        qsizetype required;
        QStringList optional;
    } expected[] = {
        // 9 of the connection, 3 of the receiver, 2 of the account pushes
        {14, {"Messager::Services.allowPlainTcp", "Messager::Services.caFile"}},
        {5, {}},
        {1, {"ApiSetup.logInfo", "ApiSetup.logError"}},
    };
    for (std::size_t i = 0; i < std::size(bags); ++i) {
        SCOPED_TRACE(bags[i].name);
        EXPECT_EQ(bags[i].missing, QStringList());
        EXPECT_EQ(bags[i].required, expected[i].required);
        EXPECT_EQ(bags[i].optional, expected[i].optional);
    }
}

// "重新上线" in the expired-login prompt opens the sign-in window; so do the offline badge and every
// feature that needs an account (one hook).
TEST_F(AppAssemblyTest, ReloginOpensTheSignInWindow)
{
    storeAccount(5, kLongToken);
    waitFor(_lifecycle->init());
    RouteNavigator navigator;
    navigator.push(QStringLiteral("/home"));
    Routes::setRoot(&navigator);

    waitFor(Master::invalidToken(InvalidType::expired));
    ASSERT_TRUE(waitUntil([this] { return _lifecycle->tokenInvalidShowing(); }));
    ASSERT_EQ(navigator.routes().size(), 2);
    navigator.pop(QVariant(true)); // "重新上线"
    EXPECT_TRUE(waitUntil([&navigator] { return navigator.currentName() == QLatin1String("/login"); }));
    navigator.pop();

    SyncIslandModel::hooks().gotoLogin();
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/login"));
    navigator.pop();
    SyncBtn::hooks().gotoLogin();
    EXPECT_EQ(navigator.currentName(), QStringLiteral("/login"));
    navigator.pop();
    Routes::setRoot(nullptr);
}

// The writing statistics count the books of the account: every book document, as the sync engine
// keeps them.
TEST_F(AppAssemblyTest, TheStatisticsCountTheBooks)
{
    waitFor(_lifecycle->init());
    waitFor(AppServices::instance().processorLaunch());
    AppServices::instance().writeRecordCheck(); // the write records, as at the end of start-up
    EXPECT_EQ(waitFor(writeDataManager().getOverview()).bookCount, 0);
    waitFor(bookManager().create(QStringLiteral("长夜"), FileValue {}, QString()));
    waitFor(bookManager().create(QStringLiteral("短昼"), FileValue {}, QString()));
    EXPECT_EQ(waitFor(writeDataManager().getOverview()).bookCount, 2);
}
