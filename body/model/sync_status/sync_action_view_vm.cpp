/*
 * Drives the sync indicator and its click. From initState() to dispose() a listener turns sync
 * start and finish into animation signals and connection changes into a state update, and
 * builder() picks the view from login, connection and network. trySync() starts a sync by hand,
 * spaced by a click time that all instances share.
 */
#include "model/sync_status/sync_action_view_vm.h"

#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/device/app_network.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

#include <QPointer>

namespace {

// The time of the last sync started by a click, for the whole run of the program.
std::optional<qint64> &lastClick()
{
    static std::optional<qint64> last;
    // Registered once, on the first call, with a callback that forgets the time, so the next click
    // is accepted at once.
    static const GlobalSlate::Member joined("SyncActionViewVm.lastClick", [] { last.reset(); });
    return last;
}

} // namespace

SyncActionViewVm::SyncActionViewVm(SyncManager &manager, const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _manager(manager)
    , _clock(clock ? clock : AppClock::system())
    , _listener(std::make_shared<SimpleCloudSyncEvent>())
{
    QPointer<SyncActionViewVm> self(this);
    _listener->callSyncStart = [self] {
        if (!self)
            return;
        self->_animating = true;
        emit self->animationRepeat();
    };
    _listener->callSyncFinish = [self] {
        if (!self)
            return;
        self->_animating = false;
        emit self->animationFinish();
    };
    _listener->callServiceConnect = [self](bool connected) {
        if (self)
            self->setState([self, connected] { self->_connected = connected; });
    };
}

SyncActionViewVm::~SyncActionViewVm()
{
    // Covers destruction without a prior dispose(); the flag prevents a second removal.
    if (_listening)
        _manager.removeSyncListener(_listener);
}

void SyncActionViewVm::initState()
{
    BaseViewModel::initState();
    _manager.addSyncListener(_listener, true);
    _listening = true;
    // Asks once for a sync that was already running, whose start the listener may not have heard.
    detachLogged(askSyncing(), QStringLiteral("SyncActionViewVm.initState"));
}

QCoro::Task<> SyncActionViewVm::askSyncing()
{
    QPointer<SyncActionViewVm> self(this);
    auto asking = _manager.isSyncing();
    const bool syncing = co_await std::move(asking);
    // The view may be disposed of or destroyed while the answer is awaited; an animation started
    // then would get no finish from the removed listener.
    if (self && syncing && self->_listening) {
        self->_animating = true;
        emit self->animationRepeat();
    }
}

void SyncActionViewVm::dispose()
{
    BaseViewModel::dispose();
    if (_listening) {
        _manager.removeSyncListener(_listener);
        _listening = false;
    }
}

// The order decides: guest mode wins over everything, and a missing service connection shows
// nothing even when the network is down too.
SyncActionViewVm::Builder SyncActionViewVm::builder() const
{
    if (Master::isAloneMode())
        return Builder::Guest;
    if (!_connected)
        return Builder::None;
    if (AppNetwork::network().isDisconnectedNow())
        return Builder::Offline;
    return Builder::Syncing;
}

QCoro::Task<> SyncActionViewVm::trySync()
{
    if (!Master::isUserLogged()) {
        Toasts::showInfo(QStringLiteral("当前是离线状态，请重新登录再云同步。"));
        co_return;
    }
    const qint64 now = _clock->nowMs();
    std::optional<qint64> &last = lastClick();
    // The gap is inclusive, and an ignored click does not renew the time, so steady clicking
    // cannot put off the next sync forever.
    if (last && now - *last <= clickGapMs)
        co_return;
    // Set before the wait, so that clicks during the checkout are already measured against this
    // one.
    last = now;
    auto checking = _manager.checkout(true);
    co_await std::move(checking);
}

void SyncActionViewVm::offlineClick()
{
    Toasts::showInfo(
        Master::isUserLogged() ? QStringLiteral("云同步已离线") : QStringLiteral("云同步已停止"));
}
