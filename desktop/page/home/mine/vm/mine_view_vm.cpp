/*
 * Holds the settings tab's state: account, cloud usage, cache size and the right pane's view.
 * initState reads the account and subscribes to account, pane and cloud-sequence changes, whose
 * handlers reload the fields and call setState. The slow work runs in coroutines that check
 * through a QPointer that the object still exists before touching it again. The router methods
 * either switch the pane, signal the screen or open the sign-in.
 */
#include "desktop/page/home/mine/vm/mine_view_vm.h"

#include "model/account/account_model.h"
#include "model/app_version/app_version_model.h"
#include "module/account/master.h"
#include "module/sync/manager/sequence_change_monitor.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/app/app_services.h"
#include "tool/event/event_bus.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

// A null argument selects the program's shared object. Both are held as plain pointers and not
// owned, so an object passed in must outlive this one.
MineViewVm::MineViewVm(SyncManager *sync, Scheduler *scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _sync(sync ? sync : &syncManager())
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _pageVisible(std::make_unique<PageVisibleNotifier>(true))
{ }

MineViewVm::~MineViewVm()
{
    unregister();
}

QList<BaseModel *> MineViewVm::createModels()
{
    return {new AccountModel, new AppVersionModel};
}

AppVersionModel *MineViewVm::versionModel() const
{
    return models<AppVersionModel>();
}

void MineViewVm::initState()
{
    BaseViewModel::initState();
    initUserInfo();
    if (_isLogged)
        detachLogged(initCloudSize(), QStringLiteral("MineViewVm.initCloudSize"));
    // The handlers hold this guarded pointer instead of `this`, so one that runs after the object
    // is gone does nothing.
    QPointer<MineViewVm> self(this);
    auto accountChanged = [self] {
        if (!self)
            return;
        self->initUserInfo();
        detachLogged(self->initCloudSize(), QStringLiteral("MineViewVm.initCloudSize"));
    };
    EventBus &bus = EventBus::instance();
    // A sign-out elsewhere (the home menu) returns the pane to its picture, whatever panel it names.
    _eventMineRightChange
        = bus.registerEvent<MineRightChangeEvent>(this, [self](const MineRightChangeEvent &) {
              if (self)
                  self->setRightView(MineRightView::empty);
          });
    _eventMasterStatus = bus.registerEvent<EventMasterStatus>(
        this, [accountChanged](const EventMasterStatus &) { accountChanged(); });
    _eventMasterInfo = bus.registerEvent<EventMasterInfo>(
        this, [accountChanged](const EventMasterInfo &) { accountChanged(); });
    _sequenceChangeMonitor = std::make_unique<SequenceChangeMonitor>(
        *_pageVisible,
        [self](std::int64_t) {
            if (self)
                detachLogged(self->initCloudSize(), QStringLiteral("MineViewVm.initCloudSize"));
        },
        *_scheduler);
}

void MineViewVm::ready()
{
    // Profile and membership; a change arrives as EventMasterInfo. Only a signed-in account may ask.
    if (Master::isUserLogged())
        detachLogged(Master::refreshUserInfo(EventMasterInfo::profile | EventMasterInfo::member),
            QStringLiteral("Master.refreshUserInfo"));
}

void MineViewVm::refresh()
{
    detachLogged(refreshCache(), QStringLiteral("MineViewVm.refreshCache"));
}

void MineViewVm::dispose()
{
    BaseViewModel::dispose();
    unregister();
}

// Reached from both dispose and the destructor. Each cancel function is emptied after its call and
// the monitor is reset, so a second pass does not end them twice.
void MineViewVm::unregister()
{
    for (std::function<void()> *cancel : {&_eventMineRightChange, &_eventMasterStatus, &_eventMasterInfo}) {
        if (*cancel) {
            (*cancel)();
            *cancel = {};
        }
    }
    // The monitor was built on _pageVisible, so it is ended before the notifier.
    if (_sequenceChangeMonitor) {
        _sequenceChangeMonitor->dispose();
        _sequenceChangeMonitor.reset();
    }
    if (_pageVisible)
        _pageVisible->dispose();
}

void MineViewVm::initUserInfo()
{
    _isLogged = Master::isUserLogged();
    _userName = Master::name();
    // A uid of 0 means stand-alone mode, whatever the login state says.
    _isAlone = Master::uid() == 0;
    _vipType = VipType::fromLevel(Master::vipTypeValue());
    // After a sign-in the profile shows without a tap.
    if (_isLogged && _rightView == MineRightView::empty)
        setRightView(MineRightView::userInfo);
    // setRightView signals only when the view changes, so the account fields set above need their
    // own update.
    setState();
}

QString MineViewVm::cloudText(std::int64_t usage, std::int64_t total)
{
    QString text = FileUtils::parseFileSize(usage) + QLatin1Char('/') + FileUtils::parseFileSize(total);
    text.remove(QLatin1Char(' '));
    return text;
}

QCoro::Task<> MineViewVm::initCloudSize()
{
    QPointer<MineViewVm> self(this);
    // Each call takes the next ticket. If request 2 is answered before request 1, _cloudApplied
    // becomes 2 and the late answer 1 is dropped. The signed-out branch applies its ticket at
    // once, so answers still under way cannot bring old sizes back.
    const quint64 ticket = ++_cloudTickets;
    if (!Master::isUserLogged()) {
        _cloudApplied = ticket;
        _cloudSizeText = QStringLiteral("0/0M");
        _cloudSizeRatio = 0;
        setState();
        co_return;
    }
    SyncManager *sync = _sync;
    CloudStat stat;
    try {
        auto asking = sync->getCloudStat();
        stat = co_await std::move(asking);
    } catch (...) {
        // A failed request leaves the card's previous values.
        if (self)
            CommonLog::logError(
                QStringLiteral("MineViewVm.initCloudSize:") + errorText(std::current_exception()));
        co_return;
    }
    // An answer asked for before a newer one (or before a sign-out) was applied is dropped.
    if (!self || ticket <= self->_cloudApplied)
        co_return;
    self->_cloudApplied = ticket;
    self->_cloudSizeText = cloudText(stat.usageSize, stat.totalSize);
    // A total of 0 would divide by zero and gives an empty bar instead. The casts avoid integer
    // division: 5 of 10 gives 0.5. Usage above the total gives more than 1, which the bar shows as
    // full.
    self->_cloudSizeRatio = stat.totalSize != 0 ? double(stat.usageSize) / double(stat.totalSize) : 0.0;
    self->setState();
}

QCoro::Task<> MineViewVm::refreshCache()
{
    QPointer<MineViewVm> self(this);
    auto measuring = storage().getCacheSizeInfo();
    const QString text = co_await std::move(measuring);
    if (!self)
        co_return;
    self->_cacheSizeText = text;
    self->setState();
}

QCoro::Task<> MineViewVm::clearCache()
{
    QPointer<MineViewVm> self(this);
    // Both run at once; each is waited for, whatever the other did.
    std::exception_ptr failure;
    // Both tasks are created before the first wait, and an error of the first is only stored, so
    // the second is still awaited.
    auto files = storage().clearCache();
    auto settings = kv().clearCache();
    try {
        co_await std::move(files);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(settings);
    } catch (...) {
        // If both fail, the error of the files is the one shown.
        if (!failure)
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->showFail(errorText(failure));
        co_return;
    }
    self->showInfo(QStringLiteral("缓存清理完成"));
    // Measures again after a successful clearing so that the row shows the new size.
    auto counting = self->refreshCache();
    co_await std::move(counting);
}

QCoro::Task<> MineViewVm::checkUpdate()
{
    QPointer<MineViewVm> self(this);
    AppVersionModel *model = versionModel();
    // Reduces the answer to a yes or no: any update info returned counts as a newer version, an
    // empty optional as none.
    auto job = [model]() -> QCoro::Task<bool> {
        auto asking = model->checkUpdate(false, false);
        const std::optional<CheckUpdateInfoDto> info = co_await std::move(asking);
        co_return info.has_value();
    };
    bool newer = false;
    try {
        auto checking = waitingDataWithError(std::move(job));
        newer = co_await std::move(checking);
    } catch (...) {
        // Shown by the waiting frame; no "latest" toast follows.
        co_return;
    }
    if (self && !newer)
        self->showInfo(QStringLiteral("当前已是最新版本"));
}

void MineViewVm::setRightView(MineRightView view)
{
    if (_rightView == view)
        return;
    // Stored before the signal, so a slot that calls rightView() already gets the new view.
    _rightView = view;
    emit rightViewChanged(view);
    setState();
}

void MineViewVm::openSignIn()
{
    AppServices::instance().gotoLogin();
}

void MineViewVm::routerUserInfoPage()
{
    // Asks for an account and not just a login, so stand-alone mode always leads to the sign-in.
    if (isUserLogged())
        setRightView(MineRightView::userInfo);
    else
        openSignIn();
}

void MineViewVm::gotoVipPage()
{
    emit vipUpgradeRequested();
}

void MineViewVm::routerAccountBindPage()
{
    if (_isLogged)
        setRightView(MineRightView::accountBind);
    else
        openSignIn();
}

void MineViewVm::routerNightModelPage()
{
    // Needs no login, unlike the profile and account panels.
    setRightView(MineRightView::themeModel);
}

void MineViewVm::routerWriteRoomRescueDialog()
{
    if (!_isLogged) {
        openSignIn();
        return;
    }
    // The login is checked before the signal, so the view opens the dialog without a check of its
    // own.
    emit writeRoomRescueRequested();
}

void MineViewVm::routerSyncCloudPage()
{
    if (isUserLogged())
        AppServices::instance().showSyncCloudDialog();
    else
        openSignIn();
}

void MineViewVm::routerAboutUsPage()
{
    setRightView(MineRightView::aboutUs);
}
