#include "assembly/app_assembly.h"

#include "data/api/api_wrapper.h"
#include "data/database/box/dataset.h"
#include "data/database/new_store_files.h"
#include "data/database/random_name/random_name_loader.h"
#include "data/database/user/user_database.h"
#include "data/database/write_record/write_record_manager.h"
#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_migration_work.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/user/exchange_goods_dialog.h"
#include "desktop/page/home/user/notice_info_dialog.h"
#include "desktop/page/home/write/backup/vm/restore_offer.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_dialog.h"
#include "desktop/page/race/hall/vm/spelling_auto_entry.h"
#include "desktop/page/race/hall/vm/spelling_room_entry.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/spelling_room_global.h"
#include "desktop/page/rooming/app_write_room.h"
#include "desktop/tool/hotkey/boss_key.h"
#include "desktop/tool/hotkey/x11_global_hotkey_service.h"
#include "desktop/tool/resource/desktop_system_fonts.h"
#include "desktop/tool/rooming/qt_window_lock.h"
#include "desktop/tool/rooming/screen_saver_inhibitor.h"
#include "desktop/tool/rooming/systemctl_power_actions.h"
#include "desktop/tool/rooming/xdg_autostart.h"
#include "desktop/tool/sound/qt_sound_output.h"
#include "entity/invalid_type.h"
#include "entity/po/account_po.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "model/sync_status/sync_island_model.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/app_write_record_env.h"
#include "module/account/master.h"
#include "module/account/master_api_account.h"
#include "module/book/attr_values.h"
#include "module/book/book_group_manager.h"
#include "module/book/chapter_manager.h"
#include "module/hotkey/hotkeys.h"
#include "module/messager/messager.h"
#include "module/notice/notice_center.h"
#include "module/processor/calls/master_calls.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/sync_api_calls.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/processor/processor.h"
#include "module/spelling/spelling_room.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/app_write_words_env.h"
#include "module/write/element/creation_assistant.h"
#include "module/write/snapshot/snapshot_trigger.h"
#include "module/write/speech/environment_sound_manage.h"
#include "module/write/sync/doc_write_record.h"
#include "module/write/sync/writer_document_types.h"
#include "module/write/write_words_analyzer.h"
#include "module/write/writer_store.h"
#include "platform/desktop_file_dialogs.h"
#include "platform/webview/web_open_login_env.h"
#include "tool/app/app_lifecycle.h"
#include "tool/app/app_services.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/resource/app_font_manager.h"
#include "tool/route/routes.h"
#include "tool/screen/wakelock_kit.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/app_themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "widget/overlay/overlay_host.h"
#include "widget/sync_status/cloud_sync_float.h"
#include "widget/sync_status/sync_btn.h"

#include <QTimer>

#include <memory>

namespace {

struct Assembly
{
    QPointer<DesktopAppLifecycle> lifecycle;
    AppUserDatabaseEffects userEffects;
    AppMasterEnv masterEnv;
    AppWriteRecordEnv writeRecordEnv;
    std::unique_ptr<WriteRecordManager> writeRecords;
    std::unique_ptr<WriterMigrationWork> migrationWork;
    DesktopFileDialogs fileDialogs;
    WebOpenLoginEnv openLogin;
    DesktopSystemFonts systemFonts;
    QtSoundOutput soundOutput;
    std::unique_ptr<X11GlobalHotkeyService> hotkeyService;
    UiHandlerServices handlers;
    ProcessWork::Setup workSetup;
    // The write room's hold on the machine and the room itself, made at install.
    std::unique_ptr<QtWindowLock> windowLock;
    XdgAutostart autostart;
    SystemctlPowerActions power;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver;
    std::unique_ptr<AppWriteRoom> writeRoom;
};

Assembly &assembly()
{
    static GlobalSlate::Lazy<Assembly> a("AppAssembly");
    return a.get();
}

qint64 storedMasterUid()
{
    return kv().readInt(setting_keys::masterUid(), 0);
}

void fillMasterHooks(AppMasterEnv::Hooks &hooks)
{
    // The open word-race room ends with the account's services.
    hooks.endSpellingGame = []() -> QCoro::Task<void> {
        if (const auto room = SpellingRoom::current())
            room->destroy();
        co_return;
    };
    hooks.onMasterStatus = [](bool loggedIn) {
        if (auto *lifecycle = assembly().lifecycle.data())
            lifecycle->onMasterStatus(loggedIn);
    };
    hooks.showTokenInvalid = []() -> QCoro::Task<void> {
        QPointer<DesktopAppLifecycle> lifecycle = assembly().lifecycle;
        if (lifecycle)
            co_await lifecycle->showTokenInvalid();
    };
    // Account switches reach the worker before any page hears of them.
    hooks.workerAccountLogin = [](qint64 uid, bool guestDataKept) -> QCoro::Task<void> {
        auto pending = Processor::ui().call<MasterCalls::OnAccountLogin>(uid, guestDataKept);
        co_await std::move(pending);
    };
    hooks.workerAccountLogout = []() -> QCoro::Task<void> {
        auto pending = Processor::ui().call<MasterCalls::OnAccountLogout>();
        co_await std::move(pending);
    };
    hooks.workerTokenInvalid = []() -> QCoro::Task<void> {
        auto pending = Processor::ui().call<MasterCalls::OnTokenInvalid>();
        co_await std::move(pending);
    };
    hooks.clearCreationAssistant = [] { creationAssistant().reset(); };
    hooks.releaseAmbientSound = [] {
        detachLogged(EnvironmentSoundManage::getInstance().releaseAudio(),
            QStringLiteral("EnvironmentSoundManage.releaseAudio"));
    };
    hooks.showPrompt = [](const QString &title, const QString &text) {
        if (auto *lifecycle = assembly().lifecycle.data())
            detachLogged(lifecycle->showPrompt(title, text), QStringLiteral("Master.showPrompt"));
    };
    // One push connection per signed-in account: a new push address rebuilds it, sign-out and the
    // program's end drop it.
    hooks.reconnectPush = [] {
        Messager *messager = &Messager::instance();
        QTimer::singleShot(0, messager, [messager] { messager->online(); });
    };
    hooks.closePushLink = [] { Messager::instance().destroy(); };
}

// The question whose wrong answer loses data at sign-out is asked of the sync manager (which also
// answers "is everything synced", filled with the other sync steps).
void fillSafetyQueries(AppMasterEnv::Hooks &hooks)
{
    hooks.isSyncRunning = []() -> QCoro::Task<bool> {
        const bool running = co_await syncManager().isSyncing();
        co_return running;
    };
}

// The write records are documents of the sync engine, their typing-record files its file attributes.
void fillWriteRecordHooks(AppWriteRecordEnv::Hooks &hooks)
{
    hooks.createDocument = [](qint64 day, QString deviceId, FileValue words) -> QCoro::Task<WriteRecordPo> {
        QList<DocumentAttrPtr> attrs {
            attr_values::of(DocWriteRecord::markDay(), std::int64_t(day)),
            attr_values::of(DocWriteRecord::markDeviceId(), deviceId),
            attr_values::of(DocWriteRecord::markWords(), words),
        };
        auto creating = syncManager().createDocument(std::move(attrs), EmergencyLevel::writer);
        const DocumentSpecialClient record = co_await std::move(creating);
        // The file the engine stored in place of the one handed over: the third value.
        const FileValue stored
            = record.attrs.size() > 2 ? record.attrs.at(2)->value().value<FileValue>() : FileValue {};
        if (stored.path.isEmpty())
            throw AppException(QStringLiteral("写作记录缺少打字记录文件"));
        co_return WriteRecordPo {record.id, day, deviceId, stored};
    };
    hooks.hasDocument = [](qint64 id) -> QCoro::Task<bool> {
        auto asking = syncManager().getDocumentClient(id);
        const std::optional<DocumentClient> record = co_await std::move(asking);
        co_return record.has_value();
    };
    hooks.modifyDocument = [](qint64 id, qint64 day, FileValue words) -> QCoro::Task<void> {
        auto asking = syncManager().getDocumentClient(id);
        const std::optional<DocumentClient> record = co_await std::move(asking);
        if (!record)
            throw AppException(QStringLiteral("写作记录不存在"));
        auto modifying = syncManager().modifyDocument(*record,
            {attr_values::of(DocWriteRecord::markDay(), std::int64_t(day)),
                attr_values::of(DocWriteRecord::markWords(), words)});
        co_await std::move(modifying);
    };
}

WriteRecordManager &writeRecordManager()
{
    Assembly &a = assembly();
    if (!a.writeRecords) {
        a.writeRecords = std::make_unique<WriteRecordManager>(a.writeRecordEnv);
        appWriteWordsEnv().setWriteRecords(a.writeRecords.get());
    }
    return *a.writeRecords;
}

WriterMigrationWork::Hooks migrationHooks()
{
    WriterMigrationWork::Hooks hooks;
    hooks.deviceId = [] { return Devices::get().deviceId(); };
    hooks.invalidSToken = []() -> QCoro::Task<void> {
        Master::invalidSToken();
        co_return;
    };
    hooks.refreshSToken
        = [] { detachLogged(Master::refreshSToken(), QStringLiteral("Master.refreshSToken")); };
    hooks.changeWriteRecord = [](std::int64_t id, std::int64_t day, FileValue words) -> QCoro::Task<bool> {
        const bool applied = co_await writeRecordManager().change(id, day, words, true, false);
        co_return applied;
    };
    return hooks;
}

// What the UI handlers of the worker's tasks work with.
void fillHandlerServices(UiHandlerServices &handlers)
{
    handlers.store = &kv();
    handlers.files = &storage();
    handlers.devices = &Devices::get();
    handlers.network = &AppNetwork::network();
    handlers.debug = [] { return appDebug(); };
    handlers.isSyncConnected = [] { return syncManager().isSyncConnected(); };
    // The worker's instant-sync messages leave through the account's push receiver.
    handlers.pusher.sendSyncData
        = [](bool toServer, qint64 messageId, QByteArray bytes, qint64 uid) -> QCoro::Task<void> {
        const auto receiver = Messager::instance().receiver();
        if (!receiver)
            throw AppException(QStringLiteral("无法投递消息，原因：订阅未关联客户端"));
        receiver->sendSyncData(uid, toServer, quint32(messageId), bytes);
        co_return;
    };
    handlers.pusher.onlineDeviceCount = [] { return PushReceiver::onlineDeviceCount(); };
    handlers.syncApi = [](QString call, TaskValue param) {
        // The extra space in units of 100 MiB, as the service counts it (not the quota in bytes).
        const SyncApi::Account account {Master::vipTypeValue(), Master::sulCloudSize()};
        return SyncApiCalls::call(api().sync(), account, std::move(call), std::move(param));
    };
}

// The boss key grabbed from the end of start-up to shut-down; a grab another program holds is told
// to the author and the program goes on without it.
QWidget *mainWindow()
{
    OverlayHost *overlay = OverlayHost::instance();
    return overlay ? overlay->root()->window() : nullptr;
}

void fillHotkeySteps(AppServices &services)
{
    services.hotkeysStart = [] {
        Assembly &a = assembly();
        if (!a.hotkeyService)
            a.hotkeyService = std::make_unique<X11GlobalHotkeyService>();
        hotkeys().setService(a.hotkeyService.get());
        hotkeys().bossKey().setAction(
            [] { toggleMainWindow(mainWindow(), AppServices::instance().inRooming); });
        try {
            hotkeys().addListen();
        } catch (const AppException &error) {
            CommonLog::logWarn(QStringLiteral("hotkeysStart: ") + error.message());
            Toasts::showFail(error.message());
        }
    };
    services.hotkeysStop
        = [] { detachLogged(hotkeys().removeListen(), QStringLiteral("Hotkeys.removeListen")); };
}

// The word race: an invite link opens its room through the race home.
void fillSpelling(AppServices &services)
{
    services.spellingAutoEntryInvite = [](qint64 roomNo) { spellingAutoEntry(EntryType::invite, roomNo); };
    services.inSpellingRoom = [] { return SpellingRoom::current() != nullptr; };
    // A room entered again at start-up shows its floating panel at once.
    services.spellingStartupCheck = [] {
        detachLogged(spellingStartupCheck([] { SpellingRoomGlobal::init(SpellingRoom::current(), true); }),
            QStringLiteral("spellingStartupCheck"));
    };
    // The race home opens the room's own screens.
    SpellingRoomEntry &entry = SpellingRoomEntry::instance();
    entry.gotoSpellingRoom = [] { SpellingRoomDialog::openRoom(SpellingRoom::current()); };
    entry.initSpellingFloat = [](bool show) { SpellingRoomGlobal::init(SpellingRoom::current(), show); };
}

// The write room: the stay on the main window, fed by the word collector, told of the window's
// fore- and background and of the account's start. Quitting the program pauses a stay; only a login
// the service no longer accepts gives it up (with force: the stay ends whatever the service says).
void fillWriteRoom(Assembly &a, AppServices &services)
{
    if (!a.writeRoom) {
        a.windowLock = std::make_unique<QtWindowLock>(&mainWindow);
        a.screenSaver = std::make_unique<ScreenSaverInhibitor>();
        WakelockKit::setPlatformSwitch([screen = a.screenSaver.get()](bool on) { screen->setKeepOn(on); });
        a.writeRoom = std::make_unique<AppWriteRoom>(*a.windowLock, a.autostart, a.power);
    }
    WriteRoom *room = &a.writeRoom->room();
    services.inRooming = [room] { return room->inRooming(); };
    services.writeRoomOnForeground = [room] { room->onForeground(); };
    services.writeRoomOnBackground = [room] { room->onBackground(); };
    services.writeRoomStartupCheck
        = [room] { detachLogged(room->startupCheck(), QStringLiteral("writeRoomStartupCheck")); };
    a.masterEnv.hooks().isWriteRoomActive = [room] { return room->inRooming(); };
    a.masterEnv.hooks().giveUpWriteRoom = [room]() -> QCoro::Task<void> { co_await room->giveUp(true); };
    // Typed words feed the open word race's own count and the running stay.
    appWriteWordsEnv().hooks().onWordsInput = [room](int alter, qint64 credit) {
        spellingWordsInput(alter);
        room->changeWrite(credit, alter);
    };
}

void fillServices(AppServices &services)
{
    fillHotkeySteps(services);
    // Stage 2, in this order: an upgrade of the account file may send the program back to the
    // guest, and the writer database opens for the uid stored after that.
    // A first start's store files are made off the UI thread; when that fails, the stores make
    // them as they open.
    services.storesPrepare = []() -> QCoro::Task<> {
        try {
            const bool made = co_await NewStoreFiles::prepare(storage().dataDir(), storedMasterUid());
            // The random names came with them: the loader has nothing left to do.
            if (made)
                detachLogged(kv().setBool(RandomNameLoader::doneKey, true), QStringLiteral("NewStoreFiles"));
        } catch (const std::exception &error) {
            CommonLog::logWarn(QStringLiteral("NewStoreFiles: ") + QString::fromUtf8(error.what()));
        }
    };
    services.datasetInit = []() -> QCoro::Task<> {
        Dataset::init(storage().dataDir());
        co_return;
    };
    services.userDatabaseInit = []() -> QCoro::Task<> {
        UserDatabase::init(storage().dataDir(), assembly().userEffects);
        co_return;
    };
    services.writerDatabaseInit = []() -> QCoro::Task<> {
        WriterDatabaseUi::init(storage().dataDir(), storedMasterUid(), assembly().migrationWork.get());
        co_return;
    };
    // The worker thread: started beside the stores, its handlers registered beside the account,
    // and awaited ready at launch.
    services.buildProcessUi = []() -> QCoro::Task<> {
        auto building = Processor::buildProcessUi(assembly().workSetup);
        co_await std::move(building);
    };
    services.processorInit = []() -> QCoro::Task<> {
        // A deleted book group (here or on another device) sends its books to the shelf.
        writerDocumentTypeDaoHandler()->setDissolve(
            [](qint64 groupId) { return bookGroupManager().onDissolve(groupId); });
        const UiHandlerServices handlers = assembly().handlers;
        auto init = Processor::init([handlers](ProcessUi &process) { uiConfig(process, handlers); });
        co_await std::move(init);
    };
    services.processorLaunch = []() -> QCoro::Task<> {
        // The sync manager hears the worker's events once the worker is ready.
        auto launch = Processor::launch([] { SyncManager::init(Processor::ui()); });
        co_await std::move(launch);
    };
    // Stage 3: the account, then the REST client that signs its calls with it.
    services.masterInit = []() -> QCoro::Task<> {
        co_await Master::init();
        // The client's setup is installed once per process; a later start keeps it.
        static const bool apiInstalled = [] {
            MasterApiAccount::installApi();
            return true;
        }();
        Q_UNUSED(apiInstalled);
    };

    services.masterUid = [] { return int(Master::uid()); };
    services.masterIsUserLogged = [] { return Master::isUserLogged(); };
    services.masterName = [] { return Master::name(); };
    services.masterInvalidReason = [] {
        const QString token = Master::token();
        if (AccountPo::isSignedInToken(token))
            return InvalidType(InvalidType::none).name();
        return InvalidType::parse(token).name();
    };
    services.masterShutdownService
        = [] { detachLogged(Master::shutdownService(), QStringLiteral("Master.shutdownService")); };

    services.enableManuscriptStore = [](QString folder) {
        detachLogged(WriterStore::enableDefaultStore(std::move(folder)),
            QStringLiteral("WriterStore.enableDefaultStore"));
    };
    services.loadRandomNames = [] {
        detachLogged(
            RandomNameLoader::loadOnce(storage().dataDir()), QStringLiteral("RandomNameLoader.loadOnce"));
    };
    services.writeRecordCheck = [] { writeRecordManager().enableCheckWriteRecordModify(); };
    services.startupSnapshotTrigger = [] {
        SnapshotTrigger::instance().startup(syncManager().bridge());
        detachLogged(RestoreOffer::run(), QStringLiteral("RestoreOffer.run"));
    };
    services.showDataBackupPanel = [] { WriteDataBackupDialog::showPanel(); };

    services.syncHasSynced = []() -> QCoro::Task<bool> {
        const bool synced = co_await syncManager().hasSynced();
        co_return synced;
    };
    services.syncHasConflicted = []() -> QCoro::Task<bool> {
        const bool conflicted = co_await syncManager().hasConflicted();
        co_return conflicted;
    };
    services.syncShowingErrors
        = [] { detachLogged(syncManager().sync(false, true), QStringLiteral("SyncManager.sync")); };
    services.syncResetCheckout
        = [](qint64 uid) -> QCoro::Task<> { co_await syncManager().resetCheckout(uid); };
    services.syncReloadDocuments = []() -> QCoro::Task<> { co_await syncManager().refreshDocument(); };
    services.syncConnectivityOff = [] { syncManager().connectivity(false); };
    services.messagerOnline = [] { Messager::instance().online(); };
    services.messagerOnForeground = [] { Messager::instance().onForeground(); };
    // The account's profile and membership, fetched again at each start of a signed-in account; the
    // notice centre follows the account. Both talk to the REST client, once it is installed.
    services.refreshUserInfoProfileMember = [] {
        if (ApiWrapper::isInstalled())
            detachLogged(Master::refreshUserInfo(2 | 8), QStringLiteral("Master.refreshUserInfo"));
    };
    services.noticeMasterStartup = [] {
        if (ApiWrapper::isInstalled())
            NoticeCenter::instance().setHomeNoticeHook(&HomeNoticeDialog::showHomeNoticeDialog);
        if (ApiWrapper::isInstalled())
            detachLogged(
                NoticeCenter::instance().onMasterStartup(), QStringLiteral("NoticeCenter.onMasterStartup"));
    };
    services.noticeLogin = [] {
        if (ApiWrapper::isInstalled()) {
            NoticeCenter::instance().setHomeNoticeHook(&HomeNoticeDialog::showHomeNoticeDialog);
            NoticeCenter::instance().onMasterLogin();
        }
    };
    services.showActivityPanel = &ActiveAnliDialog::showActivityPanel;
    services.showExchangeGoods = [](QString goodsId) -> QCoro::Task<> {
        const std::optional<GoodsType> type = GoodsTypes::tryParse(goodsId);
        if (!type) {
            Toasts::showFail(QStringLiteral("未知类型"));
            co_return;
        }
        auto showing = ExchangeGoodsDialog::showFor(*type);
        co_await std::move(showing);
    };
    services.noticeClear = [] {
        if (ApiWrapper::isInstalled())
            NoticeCenter::instance().clean();
    };
    services.syncResetDocumentSize = []() -> QCoro::Task<> {
        auto resetting = syncManager().resetDocumentSize();
        co_await std::move(resetting);
    };
    services.showSyncCloudDialog
        = [] { detachLogged(SyncCloudDialog::showDialog(), QStringLiteral("SyncCloudDialog.showDialog")); };

    // The floating sync indicator lives over the main window from an account's start to its logout.
    services.initCloudSyncFloat = [] {
        OverlayHost *overlay = OverlayHost::instance();
        if (!overlay) {
            CommonLog::logError(QStringLiteral("initCloudSyncFloat: no main window"));
            return;
        }
        initCloudSyncFloat(overlay->root(), syncManager());
    };
    services.disposeCloudSyncFloat = [] { disposeCloudSyncFloat(); };
    // Everything that needs an account opens the sign-in window.
    services.gotoLogin = [] { detachLogged(LoginRoute::go(), QStringLiteral("LoginRoute.goto")); };
    SyncBtn::hooks().gotoLogin = services.gotoLogin;
    SyncIslandModel::Hooks &island = SyncIslandModel::hooks();
    island.gotoLogin = services.gotoLogin;
    island.gotoSyncCloud = services.showSyncCloudDialog;
    island.reconnect
        = [] { detachLogged(Messager::instance().connect(), QStringLiteral("Messager.connect")); };
    island.pushFailure = [] { return Messager::instance().failureText(); };
}

} // namespace

void AppAssembly::install(DesktopAppLifecycle *lifecycle)
{
    Assembly &a = assembly();
    a.lifecycle = lifecycle;
    FileDialogs::install(&a.fileDialogs);
    OpenLoginEnv::install(&a.openLogin);
    AppFontManager::setSystemFonts(&a.systemFonts);
    SoundOutput::install(&a.soundOutput);
    AppThemes::setAppFontFamilySource(&loadAppFontFamily);
    // The marks of the document types are built once per thread.
    static const bool documentTypes = [] {
        WriterDocumentTypes::init();
        return true;
    }();
    Q_UNUSED(documentTypes);
    fillMasterHooks(a.masterEnv.hooks());
    // The day a write record reports is read from its typing-record file.
    a.writeRecordEnv.hooks().analyse = [](const FileValue &words) {
        return WriteStatDay::fromWriteWordsInfo(WriteWordsAnalyzer().analyse(words.path));
    };
    fillWriteRecordHooks(a.writeRecordEnv.hooks());
    // The typing-record file grows in the sync engine's editable copy of it.
    appWriteWordsEnv().hooks().createEditableAttrFile = [](QString file) -> QCoro::Task<QString> {
        auto copying = syncManager().createEditableAttrFile(std::move(file));
        co_return co_await std::move(copying);
    };
    // The statistics' number of books: every book document, deleted ones included.
    appWriteWordsEnv().hooks().countBooks = []() -> QCoro::Task<qint64> {
        auto counting = syncManager().countDocument();
        const std::int64_t books = co_await std::move(counting);
        co_return qint64(books);
    };
    Master::setEnv(&a.masterEnv);
    if (!a.migrationWork)
        a.migrationWork = std::make_unique<WriterMigrationWork>(migrationHooks());
    fillServices(AppServices::instance());
    fillWriteRoom(a, AppServices::instance());
    fillSpelling(AppServices::instance());
    fillSafetyQueries(a.masterEnv.hooks());
    fillHandlerServices(a.handlers);
    // The worker's engine syncs through the cloud driver over the UI thread's services.
    a.workSetup = WorkConfig::setup(WorkConfig::programHooks());
    const QStringList safety = missingSafetyQueries();
    if (!safety.isEmpty())
        throw AppException(QStringLiteral("启动失败：缺少同步状态查询 ") + safety.join(QStringLiteral(", ")));
    const QStringList missing = missingRequired();
    if (!missing.isEmpty())
        throw AppException(QStringLiteral("启动失败：未装配 ") + missing.join(QStringLiteral(", ")));
}

QStringList AppAssembly::missingSafetyQueries()
{
    return assembly().masterEnv.missingSafetyQueries() + AppServices::instance().missingSafetyQueries();
}

QList<HookBag *> AppAssembly::hookBags()
{
    Assembly &a = assembly();
    QList<HookBag *> bags {&AppServices::instance(), &a.masterEnv.hooks(), &a.writeRecordEnv.hooks(),
        &appWriteWordsEnv().hooks(), &SyncIslandModel::hooks(), &SyncBtn::hooks(), &a.handlers, &a.workSetup,
        &SpellingRoomEntry::instance()};
    if (a.migrationWork)
        bags << &a.migrationWork->hooks();
    return bags;
}

QStringList AppAssembly::missingRequired()
{
    QStringList missing;
    for (const HookBag *bag : hookBags())
        missing << bag->missingRequired();
    // The services the push connection and the notices make for themselves.
    missing << Messager::Services::standard().missingRequired()
            << NoticeCenter::Services::standard().missingRequired();
    return missing;
}

WriterMigrationWork *AppAssembly::migrationWork()
{
    return assembly().migrationWork.get();
}

WriteRecordManager *AppAssembly::writeRecords()
{
    return assembly().writeRecords.get();
}

void AppAssembly::shutdown()
{
    // The worker goes first: its tasks need the stores below until it has stopped.
    Processor::shutdown();
    // The contents and chapter reads of an open page end before their database goes.
    ChapterManager::waitForReads();
    assembly().migrationWork.reset();
    appWriteWordsEnv().setWriteRecords(nullptr);
    assembly().writeRecords.reset();
    WriterDatabaseUi::closeAll();
    UserDatabase::closeDb();
    // The key grabs go while the X connection is still open.
    hotkeys().setService(nullptr);
    assembly().hotkeyService.reset();
    WakelockKit::setPlatformSwitch({});
    assembly().writeRoom.reset();
    assembly().screenSaver.reset();
    assembly().windowLock.reset();
}
