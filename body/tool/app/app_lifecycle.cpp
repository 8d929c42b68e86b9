/*
 * Orders the program's start-up and its reactions to foreground, background and account changes,
 * leaving the work itself to AppServices. preInit() must precede init(), which picks up the store
 * preparation begun there, and launch() starts the processor and the start-up hooks. The home
 * page's first ready() then calls onStartupFinish(). Within init(), tasks of one block overlap,
 * while each block waits for the one before.
 */
#include "tool/app/app_lifecycle.h"

#include "entity/dto/check_update_info_dto.h"
#include "tool/app/app_services.h"
#include "tool/app/first_frame_gate.h"
#include "tool/log/common_log.h"
#include "tool/route/route_link.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// Answers a reference, so that setting and clearing work on the same slot; the static member gives
// GlobalSlate the way to empty it.
AppLifecycle *&lifecycleSlot()
{
    static AppLifecycle *lifecycle = nullptr;
    static const GlobalSlate::Member joined("appLifecycle()", [] { lifecycle = nullptr; });
    return lifecycle;
}

bool &debugFlag()
{
    static bool debug = false;
    static const GlobalSlate::Member joined("appDebug()", [] { debug = false; });
    return debug;
}

// A failure of the worker's start, thrown at once or later, is the task's, told where it is awaited.
QCoro::Task<> buildWorker()
{
    auto building = AppServices::instance().buildProcessUi();
    co_await std::move(building);
}

// Only Suspended becomes Paused, the state that can run onBackground(). No Qt state gives
// Detached, so onShutdown() is not reached through the Qt signal.
AppLifecycleState fromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    // Reached for a value outside the cases; Inactive runs neither the foreground nor the
    // background hook.
    return AppLifecycleState::Inactive;
}

} // namespace

AppLifecycle *appLifecycle()
{
    return lifecycleSlot();
}

void setAppLifecycle(AppLifecycle *lifecycle)
{
    // Refuses a second lifecycle while one is set; after clearAppLifecycle() has emptied the slot,
    // another can be set.
    if (lifecycleSlot())
        throw AppException(QStringLiteral("appLifecycle 只能设置一次"));
    lifecycleSlot() = lifecycle;
}

void clearAppLifecycle(AppLifecycle *lifecycle)
{
    // Only the current holder empties the slot, so destroying another instance leaves the current
    // one in place.
    if (lifecycleSlot() == lifecycle)
        lifecycleSlot() = nullptr;
}

bool appDebug()
{
    return debugFlag();
}

AppLifecycle::AppLifecycle(QObject *parent)
    : QObject(parent)
    , _routeLink(new RouteLink(this))
{ }

AppLifecycle::~AppLifecycle()
{
    clearAppLifecycle(this);
}

void AppLifecycle::construct()
{
    injectImplementation();
    // The connection is made when the event loop first runs, so state changes before that are not
    // passed on. With `this` as context, the call is dropped if the lifecycle is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { didChangeAppLifecycleState(fromQt(state)); });
        }
    });
}

QCoro::Task<> AppLifecycle::preInit()
{
    // The settings store lives in the data folder, so the folders come first.
    co_await storage().preInit();
    co_await kv().preInit();
    // Read once here: changing the setting later does not change appDebug() while the program
    // runs.
    debugFlag() = kv().readBool(QStringLiteral("Debug"), false);
    // The stores' files are made ready beside the window's making.
    _storesPrepared = AppServices::instance().storesPrepare();
}

void AppLifecycle::startWorker()
{
    // The worker may be started ahead of init(), which calls this again and then finds the task
    // already there. Once init() has taken the task the slot is empty, and a further call would
    // build again.
    if (!_workerStart)
        _workerStart = buildWorker();
}

QCoro::Task<> AppLifecycle::init()
{
    auto &services = AppServices::instance();
    {
        // QCoro tasks start when called, so both are under way before the first is awaited, and
        // the block ends when both are done.
        auto time = services.timeInit();
        auto devices = services.devicesInit();
        co_await time;
        co_await devices;
    }
    if (_storesPrepared) {
        // The slot is emptied before the wait, so the task is awaited only once.
        QCoro::Task<> prepared = *std::exchange(_storesPrepared, std::nullopt);
        co_await prepared;
    }
    {
        auto dataset = services.datasetInit();
        auto users = services.userDatabaseInit();
        auto writer = services.writerDatabaseInit();
        // Makes sure the slot holds a task, as the next line dereferences it unchecked.
        startWorker();
        QCoro::Task<> process = *std::exchange(_workerStart, std::nullopt);
        co_await dataset;
        co_await users;
        co_await writer;
        co_await process;
    }
    {
        // Started only once the dataset, both databases and the worker are ready; a failure in any
        // of them skips this block.
        auto master = services.masterInit();
        auto processor = services.processorInit();
        co_await master;
        co_await processor;
    }
    // Comes last, so links get their handler only after every awaited step has succeeded.
    registerLinkHandler(_routeLink);
}

QCoro::Task<> AppLifecycle::launch()
{
    co_await AppServices::instance().processorLaunch();
    onStartup();
    onLaunch();
}

QCoro::Task<> AppLifecycle::onStartup()
{
    AppServices::instance().networkListen();
    if (!kv().containsKey(QStringLiteral("FirstStartup"))) {
        // The mark is set before the hook runs, so a first start that fails in the hook is not
        // repeated. The test above asks whether the key exists, not what it holds.
        kv().setBool(QStringLiteral("FirstStartup"), true);
        co_await onFirstStartup();
    }
}

QCoro::Task<> AppLifecycle::onFirstStartup()
{
    co_return;
}

void AppLifecycle::onLaunch() { }

// Static, with a guard on the object, because the lifecycle may be destroyed while
// registerProtocol() is awaited; `self` must not be used after that wait until the guard has been
// tested. A standard exception in either step is logged, so a failed registration still lets the
// starting link open.
QCoro::Task<> AppLifecycle::listenToLinks(AppLifecycle *self)
{
    QPointer<AppLifecycle> guard(self);
    try {
        co_await self->registerProtocol();
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("registerProtocol:") + QString::fromUtf8(error.what()));
    }
    if (!guard)
        co_return;
    // The listener is added before the starting link is opened, so it is already in place for
    // links that arrive after that.
    self->addLinkListener(self->_routeLink);
    try {
        self->_routeLink->open(self->initialLink());
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("initialLink:") + QString::fromUtf8(error.what()));
    }
}

void AppLifecycle::onStartupFinish()
{
    auto &services = AppServices::instance();
    // Registering the link scheme writes and syncs a file and runs the desktop's helper: it follows
    // the first frame, and so does the link the program was started with.
    FirstFrameGate::after(
        this, [this] { detachLogged(listenToLinks(this), QStringLiteral("AppLifecycle.listenToLinks")); });

    const int uid = services.masterUid();
    // A uid of 0 or less skips the account's start. A positive uid gets it even when not logged
    // in, with `false` passed on.
    if (uid > 0)
        onMasterStartup(services.masterIsUserLogged());
    services.writeRecordCheck();
    // Runs six seconds later, and not at all if the lifecycle is destroyed before then.
    QTimer::singleShot(6000, this, [] { AppServices::instance().startupSnapshotTrigger(); });
}

void AppLifecycle::onMasterStartup(bool logged)
{
    auto &services = AppServices::instance();
    services.initCloudSyncFloat();
    // The float is set up in both cases; without a login the messager stays untouched and sync
    // connectivity is turned off.
    if (logged) {
        services.messagerOnline();
        services.refreshUserInfoProfileMember();
        services.noticeMasterStartup();
    } else {
        services.syncConnectivityOff();
    }
}

void AppLifecycle::onMasterStatus(bool logged)
{
    auto &services = AppServices::instance();
    if (logged) {
        services.initCloudSyncFloat();
        services.messagerOnline();
        services.noticeLogin();
    } else {
        // Here a logout takes the float down, while a start without a login sets it up.
        services.disposeCloudSyncFloat();
        services.noticeClear();
        services.masterShutdownService();
    }
}

void AppLifecycle::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Listeners hear every state, repeated ones too, before the hooks below run and before
    // _foreground changes.
    emit stateChanged(state);
    switch (state) {
    case AppLifecycleState::Detached:
        onShutdown();
        break;
    case AppLifecycleState::Resumed:
        // The flag lets only real changes through. Once it is set, Resumed, Inactive, Resumed runs
        // no hook, while Paused then Resumed runs onBackground() and then onForeground().
        if (!_foreground) {
            _foreground = true;
            onForeground();
        }
        break;
    case AppLifecycleState::Paused:
        if (_foreground) {
            _foreground = false;
            onBackground();
        }
        break;
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Hidden:
        break;
    }
}

void AppLifecycle::onForeground()
{
    auto &services = AppServices::instance();
    services.networkRefresh();
    services.messagerOnForeground();
    // Asked afresh on each return, so a room left while in the background gets no call.
    if (services.inRooming())
        services.writeRoomOnForeground();
}

void AppLifecycle::onBackground()
{
    auto &services = AppServices::instance();
    if (services.inRooming())
        services.writeRoomOnBackground();
}

void AppLifecycle::onShutdown() { }

void AppLifecycle::injectImplementation() { }

void AppLifecycle::registerLinkHandler(RouteLink *) { }

QCoro::Task<bool> AppLifecycle::showConfirmSafe(
    QString title, QString content, bool barrierDismissible, QString btnCancel, QString btnConfirm)
{
    const auto result = co_await showConfirm(title, content, btnCancel, btnConfirm, barrierDismissible);
    // A dialog that ends without an answer counts as false, so callers go ahead only on an
    // explicit yes.
    co_return result.value_or(false);
}

QCoro::Task<bool> AppLifecycle::showPromptSafe(QString title, QString content, bool barrierDismissible)
{
    const auto result = co_await showPrompt(title, content, QStringLiteral("立即前往"), barrierDismissible);
    // As with showConfirmSafe(), no answer counts as false.
    co_return result.value_or(false);
}

QCoro::Task<> AppLifecycle::findNewVersion(CheckUpdateInfoDto)
{
    co_return;
}

// Completes at once here, so listenToLinks() goes straight on to adding the listener.
QCoro::Task<> AppLifecycle::registerProtocol()
{
    co_return;
}

void AppLifecycle::addLinkListener(RouteLink *) { }

// listenToLinks() passes the result to RouteLink::open() without testing it, so the empty link
// from here goes there too.
QString AppLifecycle::initialLink()
{
    return {};
}
