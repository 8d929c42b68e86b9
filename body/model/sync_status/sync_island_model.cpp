/*
 * Turns the sync manager's reports into the one face the island shows. A private listener relays
 * the reports to the on... methods, which build the next progress and pass it to setProgress(),
 * the place where the capsule's visibility and its delay are kept. A run begins with
 * onSyncStart(); the later steps are ignored while no progress exists. Three timers, for the
 * offline badge, the capsule's appearance and the hold after a success, share the rule that id 0
 * means not scheduled. The click methods ask a question and lead on through the hooks.
 */
#include "model/sync_status/sync_island_model.h"

#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/cloud_sync_event.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/app_network.h"
#include "tool/event/scheduler.h"
#include "tool/storage/file_utils.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

#include <QPointer>

namespace {

// Relays the manager's calls to the island while it exists.
class IslandListener : public CloudSyncEvent
{
public:
    explicit IslandListener(SyncIslandModel *island)
        : _island(island)
    { }

    void onServiceConnect(bool connected) override
    {
        call([=](auto *i) { i->onServiceConnect(connected); });
    }
    void onSyncStart() override
    {
        call([](auto *i) { i->onSyncStart(); });
    }
    // The flag is dropped: the island shows the same waiting text either way.
    void onWaitOther(bool) override
    {
        call([](auto *i) { i->onWaitOther(); });
    }
    void onSendProgress(std::int64_t total, std::int64_t done) override
    {
        call([=](auto *i) { i->onSendProgress(total, done); });
    }
    void onDownloadStart() override
    {
        call([](auto *i) { i->onDownloadStart(); });
    }
    void onParseProgress(std::int64_t total, std::int64_t current) override
    {
        call([=](auto *i) { i->onParseProgress(total, current); });
    }
    void onDownloadStop() override
    {
        call([](auto *i) { i->onDownloadStop(); });
    }
    void onUploadStart(int kind) override
    {
        call([=](auto *i) { i->onUploadStart(kind); });
    }
    void onUploadCommit(int) override
    {
        call([](auto *i) { i->onUploadCommit(); });
    }
    void onUploadStop(int kind) override
    {
        call([=](auto *i) { i->onUploadStop(kind); });
    }
    void onSyncSuccess() override
    {
        call([](auto *i) { i->onSyncSuccess(); });
    }
    void onSyncFail(const QString &title, const QString &message) override
    {
        call([&](auto *i) { i->onSyncFail(title, message); });
    }
    // Nothing to do here, since success or failure has already decided what becomes of the
    // capsule.
    void onSyncFinish() override { }
    void onSequenceChange(std::int64_t) override { }

private:
    template<typename F> void call(F f)
    {
        if (_island)
            f(_island.data());
    }

    // Becomes null when the island is destroyed, so a listener that is still held elsewhere relays
    // nothing.
    QPointer<SyncIslandModel> _island;
};

} // namespace

// The hooks are built at the first call and shared by the whole program. The second static
// registers, once, the callback that empties them.
SyncIslandModel::Hooks &SyncIslandModel::hooks()
{
    static Hooks installed;
    static const GlobalSlate::Member joined("SyncIslandModel::Hooks", [] { installed.clear(); });
    return installed;
}

SyncIslandModel::SyncIslandModel(SyncManager &manager, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _manager(manager)
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _listener(std::make_shared<IslandListener>(this))
{
    // Stays in the body, after all members are initialized: a push-service state that is already
    // known is reported at once and reaches onServiceConnect(), which uses the scheduler and the
    // offline timer.
    _manager.addSyncListener(_listener, true);
}

// The timer callbacks capture this, so the pending ones are cancelled before the members go.
SyncIslandModel::~SyncIslandModel()
{
    _manager.removeSyncListener(_listener);
    cancel(_offlineTimer);
    cancel(_capsuleTimer);
    cancel(_holdTimer);
}

// Takes the id by reference and resets it to 0, so cancelling twice, or cancelling a timer that
// was never set, does nothing.
void SyncIslandModel::cancel(quint64 &timer)
{
    if (timer)
        _scheduler->cancel(timer);
    timer = 0;
}

// The order is the priority: offline covers an error, and an error covers a progress. Being
// offline only hides the others; they show again once the connection is back, if they still hold.
SyncIslandModel::Face SyncIslandModel::face() const
{
    if (_offline)
        return Face::Offline;
    if (_hasError)
        return Face::Error;
    if (_progress && _capsuleVisible)
        return Face::Progress;
    return Face::Nothing;
}

// Goes from the broadest cause to the narrowest: without an account the state of the network does
// not matter, and the push connection is named only when the network itself is not reported down.
SyncIslandModel::OfflineCase SyncIslandModel::offlineCase() const
{
    if (!Master::isUserLogged())
        return OfflineCase::signedOut;
    const AppNetwork *network = _network ? _network.data() : &AppNetwork::network();
    return network->isDisconnectedNow() ? OfflineCase::networkDown : OfflineCase::pushDown;
}

QString SyncIslandModel::toolTip() const
{
    const auto lines = [](const QString &title, const QString &detail) {
        return detail.isEmpty() ? title : title + QLatin1Char('\n') + detail;
    };
    switch (face()) {
    case Face::Offline:
        switch (offlineCase()) {
        case OfflineCase::signedOut:
            return QStringLiteral("云同步已停止");
        case OfflineCase::networkDown:
            return QStringLiteral("云同步已离线");
        case OfflineCase::pushDown:
            return lines(QStringLiteral("云同步已暂停"), hooks().pushFailure());
        }
        break;
    case Face::Error:
        return lines(_errorTitle, _errorMessage);
    case Face::Progress:
        return lines(_progress->name, _progress->detail);
    case Face::Nothing:
        break;
    }
    return QString();
}

// Tells three cases apart. No progress ends the capsule and both of its timers; a first progress
// starts the delay; a progress replacing another keeps the visibility and the running delay. So a
// step reported 3000 ms into a run does not postpone the capsule, which still appears at 3333 ms,
// and a run that ends after 2000 ms never shows one.
void SyncIslandModel::setProgress(std::optional<Progress> progress)
{
    const bool had = _progress.has_value();
    _progress = std::move(progress);
    if (!_progress) {
        cancel(_capsuleTimer);
        cancel(_holdTimer);
        _capsuleVisible = false;
    } else if (!had) {
        // A new capsule stays hidden for its first moments: a quick run is never seen.
        _capsuleVisible = false;
        cancel(_capsuleTimer);
        _capsuleTimer = _scheduler->schedule(capsuleDelay, this, [this] {
            // The timer has fired, so its id is forgotten before anything could try to cancel it.
            _capsuleTimer = 0;
            if (!_progress)
                return;
            _capsuleVisible = true;
            emit changed();
        });
    }
    emit changed();
}

// Each report drops the pending badge. A connection lost at 0 ms and back at 2000 ms shows
// nothing; one reported lost at 0 ms and again at 2000 ms shows the badge at 5000 ms, because the
// delay starts over.
void SyncIslandModel::onServiceConnect(bool connected)
{
    cancel(_offlineTimer);
    if (connected) {
        if (_offline) {
            _offline = false;
            emit changed();
        }
        return;
    }
    _offlineTimer = _scheduler->schedule(offlineDelay, this, [this] {
        _offlineTimer = 0;
        _offline = true;
        emit changed();
    });
}

void SyncIslandModel::onSyncStart()
{
    // The old error is cleared before setProgress(), whose changed() then announces both changes
    // together.
    _hasError = false;
    _errorTitle.clear();
    _errorMessage.clear();
    // A new number makes a success hold left over from the previous run leave this run's progress
    // alone. If that capsule is still visible, the new run takes it over without another delay.
    ++_run;
    setProgress(Progress {QStringLiteral("云同步"), QStringLiteral("正在申请同步"), std::nullopt});
}

void SyncIslandModel::onWaitOther()
{
    if (!_progress)
        return;
    Progress next = *_progress;
    next.detail = QStringLiteral("等待其它端上传");
    setProgress(next);
}

void SyncIslandModel::onSendProgress(std::int64_t total, std::int64_t done)
{
    if (!_progress)
        return;
    // The total's text is formatted again only when the total differs from the cached one, as it
    // stays the same over many reports of one transfer.
    if (!_cacheTotal || _cacheTotal->first != total)
        _cacheTotal = std::make_pair(total, FileUtils::parseFileSize(total));
    Progress next = *_progress;
    // With 250 of 1000 bytes done the percent is 25. Once done reaches the total, an empty
    // transfer of 0 of 0 included, only the text changes and the percent stays as it was.
    if (done < total) {
        next.detail = FileUtils::parseFileSize(done) + QLatin1Char('/') + _cacheTotal->second;
        next.percent = total > 0 ? double(done) / double(total) * 100.0 : 0.0;
    } else {
        next.detail = QStringLiteral("传输完成");
    }
    setProgress(next);
}

void SyncIslandModel::onDownloadStart()
{
    if (_progress)
        setProgress(Progress {QStringLiteral("下载中…"), QStringLiteral("即将开始"), std::nullopt});
}

void SyncIslandModel::onParseProgress(std::int64_t total, std::int64_t current)
{
    if (!_progress)
        return;
    Progress next = *_progress;
    // The name is set at the first item only; later reports carry it over through the copy. Item 3
    // of 12 gives the detail 3/12 and 25 percent.
    if (current == 1)
        next.name = QStringLiteral("加载云端数据");
    next.detail = QStringLiteral("当前进度：%1/%2").arg(current).arg(total);
    next.percent = total > 0 ? double(current) / double(total) * 100.0 : 0.0;
    setProgress(next);
}

void SyncIslandModel::onDownloadStop()
{
    // Building a new Progress instead of copying the old one drops the percent of the step before.
    if (_progress)
        setProgress(Progress {QStringLiteral("下载成功"), QStringLiteral("已同步云端数据"), std::nullopt});
}

// Kind 1 is the automatic sync, 2 an upload, and any other value the tidying of the cloud space.
// onUploadStop() maps the kinds the same way, so the two must change together.
void SyncIslandModel::onUploadStart(int kind)
{
    if (!_progress)
        return;
    if (kind == 1)
        setProgress(Progress {QStringLiteral("自动同步"), QStringLiteral("正在准备数据"), std::nullopt});
    else if (kind == 2)
        setProgress(Progress {QStringLiteral("上传中…"), QStringLiteral("正在准备数据"), std::nullopt});
    else
        setProgress(Progress {QStringLiteral("优化云空间"), QStringLiteral("正在整理数据"), std::nullopt});
}

void SyncIslandModel::onUploadCommit()
{
    if (!_progress)
        return;
    Progress next = *_progress;
    next.detail = QStringLiteral("正在保存数据");
    // Saving is not measured, so the percent of the transfer must not stay on show.
    next.percent.reset();
    setProgress(next);
}

void SyncIslandModel::onUploadStop(int kind)
{
    if (!_progress)
        return;
    Progress next = *_progress;
    next.name = kind == 1 ? QStringLiteral("同步成功")
        : kind == 2       ? QStringLiteral("上传成功")
                          : QStringLiteral("优化成功");
    next.detail = QStringLiteral("已同步到云端");
    setProgress(next);
}

void SyncIslandModel::onSyncSuccess()
{
    if (!_progress)
        return;
    // The capsule has not appeared yet: ending the progress now also cancels its delay, so it does
    // not pop up after the run is over.
    if (!_capsuleVisible) {
        setProgress(std::nullopt);
        return;
    }
    // The success text stays for 2000 ms. The run number is captured because another run may start
    // meanwhile, and its progress must survive this timer.
    const std::int64_t run = _run;
    cancel(_holdTimer);
    _holdTimer = _scheduler->schedule(successHold, this, [this, run] {
        _holdTimer = 0;
        if (_run == run && _progress)
            setProgress(std::nullopt);
    });
}

// The error is stored before setProgress(), which emits changed(), so a view reading face() then
// finds it. The error face does not depend on the capsule's delay: even a run that fails at once
// is shown.
void SyncIslandModel::onSyncFail(const QString &title, const QString &message)
{
    if (!_progress)
        return;
    _hasError = true;
    _errorTitle = title;
    _errorMessage = message;
    setProgress(std::nullopt);
}

void SyncIslandModel::clickProgress()
{
    hooks().gotoSyncCloud();
}

void SyncIslandModel::clickError()
{
    // A chapter conflict between devices leads straight to the sync space, without offering
    // another sync.
    if (_errorTitle == QStringLiteral("章节多端冲突")) {
        clickProgress();
        return;
    }
    if (!appLifecycle())
        return;
    // Has no captures on purpose: the lambda object is gone when clickError() returns, while the
    // coroutine may still wait. Its parameters are copied into the coroutine's frame.
    auto asking = [](QString title, QString message) -> QCoro::Task<> {
        auto question = appLifecycle()->showConfirm(
            title, message, QStringLiteral("立即同步"), QStringLiteral("同步空间"));
        const std::optional<bool> answer = co_await std::move(question);
        // No value means that neither choice was made. True stands for the second button, the sync
        // space, and false for the first, which syncs now.
        if (!answer)
            co_return;
        if (*answer) {
            hooks().gotoSyncCloud();
            co_return;
        }
        auto starting = syncManager().sync(false, true);
        co_await std::move(starting);
    };
    detachLogged(asking(_errorTitle, _errorMessage), QStringLiteral("SyncIslandModel.clickError"));
}

void SyncIslandModel::clickOffline(std::function<void()> hide, std::function<void()> show)
{
    if (hide)
        hide();
    // Asked before the first co_await: the island may be gone after it.
    auto asking = [](std::function<void()> show, const SyncIslandModel *island) -> QCoro::Task<> {
        if (!appLifecycle()) {
            if (show)
                show();
            co_return;
        }
        // The island is used here for the last time. The task runs up to its first suspension
        // within clickOffline(), so the pointer is still valid.
        const OfflineCase which = island->offlineCase();
        if (which == OfflineCase::signedOut) {
            auto question = appLifecycle()->showConfirmSafe(QStringLiteral("云同步已停止"),
                QStringLiteral("当前是离线状态，请重新登录再云同步。"), true, QStringLiteral("离线使用"),
                QStringLiteral("重新登录"));
            const bool login = co_await std::move(question);
            if (login)
                hooks().gotoLogin();
        } else if (which == OfflineCase::networkDown) {
            auto question = appLifecycle()->showConfirmSafe(QStringLiteral("云同步已离线"),
                QStringLiteral("当前网络不可用，请检查您的网络设置。"), true, QStringLiteral("知道了"),
                QStringLiteral("同步空间"));
            const bool open = co_await std::move(question);
            if (open)
                hooks().gotoSyncCloud();
        } else {
            auto question = appLifecycle()->showConfirm(QStringLiteral("云同步已暂停"),
                QStringLiteral(
                    "当前未连接同步服务，无法自动云同步上传，您可以前往同步空间点击“云朵”手动同步。\n"
                    "如果长时间无法恢复，请联系客服反馈问题。"),
                QStringLiteral("重新连接"), QStringLiteral("同步空间"));
            const std::optional<bool> answer = co_await std::move(question);
            // As in clickError(), true is the second button and false the first; without an answer
            // nothing is reconnected or opened.
            if (answer && *answer)
                hooks().gotoSyncCloud();
            else if (answer)
                hooks().reconnect();
        }
        if (show)
            show();
    };
    detachLogged(asking(std::move(show), this), QStringLiteral("SyncIslandModel.clickOffline"));
}
