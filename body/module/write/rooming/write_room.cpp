/*
 * Runs a locked writing stay from entry to exit. create() and startupCheck() lead to enter(),
 * which builds the progress keeper; its targetReached signal starts complete(). Completing, giving
 * up, unlocking and rescue all end in leave(). The info in local storage lets a restart resume the
 * stay. _stay goes up on entering and on leaving, so code that has waited compares its copy and
 * drops out when the stay has changed.
 */
#include "module/write/rooming/write_room.h"

#include "data/api/api_error.h"
#include "data/api/api_wrapper.h"
#include "data/api/writer_api.h"
#include "module/write/rooming/real_time_moder.h"
#include "module/write/rooming/write_room_desk.h"
#include "module/write/rooming/write_time_moder.h"
#include "module/write/rooming/write_word_moder.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/screen/wakelock_kit.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/time/times.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/novel/writes.h"
#include "util/ui_thread.h"

#include <QPointer>

using namespace std::chrono_literals;

const QString WriteRoom::infoKey = QStringLiteral("WriteRoomInfo");
const QString WriteRoom::enterTimeKey = QStringLiteral("enterTime");
const QString WriteRoom::lifeTimeKey = QStringLiteral("RoomLifeTime");

namespace {

constexpr qint64 dayMs = 24LL * 3600 * 1000;
constexpr std::chrono::milliseconds backgroundLimit = 24h + 10s;
const int noRoomCode = 4011;

QString leftText()
{
    return QStringLiteral("已离开小黑屋");
}

QString messageOf(const std::exception &error)
{
    // An AppException carries its text as a QString; for the rest what() is read as UTF-8.
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// The account signed in now.
qint64 currentUid()
{
    return kv().readInt(setting_keys::masterUid(), 0);
}

void saveInfo(const std::optional<WriteRoomInfo> &info)
{
    // Without info the key itself goes, so loadInfo() finds no stay instead of an empty text.
    if (info)
        kv().setString(WriteRoom::infoKey, info->toJson());
    else
        kv().remove(WriteRoom::infoKey);
}

QPointer<WriteRoom> &installedRoom()
{
    CORVANE_UI_THREAD_ONLY("WriteRoom");
    // The QPointer turns null when the room is destroyed, so roomingInstance() can't return a
    // dangling pointer.
    static QPointer<WriteRoom> room;
    static const GlobalSlate::Member joined("roomingInstance()", [] { room = nullptr; });
    return room;
}

} // namespace

WriteRoom *roomingInstance()
{
    return installedRoom();
}

void installRoomingInstance(WriteRoom *room)
{
    installedRoom() = room;
}

bool inRooming()
{
    const WriteRoom *room = installedRoom();
    return room && room->inRooming();
}

WriteRoom::WriteRoom(
    WriteRoomDesk &desk, WriterApi *api, Scheduler *scheduler, const AppClock *clock, QObject *parent)
    : QObject(parent)
    , _desk(desk)
    , _api(api)
    , _scheduler(scheduler ? *scheduler : Scheduler::system())
    , _clock(clock ? *clock : *AppClock::system())
{ }

WriteRoom::~WriteRoom()
{
    // The callbacks of these timers capture this object.
    cancelTimers();
}

WriterApi &WriteRoom::api() const
{
    // The leading :: is needed because a plain api() would call this method again.
    return _api ? *_api : ::api().writer();
}

qint64 WriteRoom::nowMs() const
{
    return _clock.nowMs();
}

std::optional<WriteRoomLocking> WriteRoom::locking() const
{
    if (!_moder)
        return std::nullopt;
    return WriteRoomLocking {_moder};
}

std::optional<WriteRoomInfo> WriteRoom::loadInfo()
{
    const std::optional<QString> text = kv().getString(infoKey);
    if (!text)
        return std::nullopt;
    try {
        return WriteRoomInfo::fromJson(*text);
    } catch (const std::exception &error) {
        // Unreadable text is logged and counts as no stay; it is left in storage.
        CommonLog::logError(QStringLiteral("WriteRoom.loadInfo: ") + messageOf(error));
        return std::nullopt;
    }
}

QCoro::Task<bool> WriteRoom::connect()
{
    try {
        co_await _desk.enableStartup();
        // The setting is read back, and only that answer decides the result; exceptions end as
        // false.
        const bool enabled = co_await _desk.isStartupEnabled();
        if (enabled)
            co_return true;
        Toasts::showInfo(QStringLiteral("未允许开机启动，无法使用小黑屋"));
        co_return false;
    } catch (const std::exception &error) {
        const QString message = messageOf(error);
        CommonLog::logError(QStringLiteral("AppWriteRoom#connect:") + message + QLatin1Char('\n'));
        // The permission hint is chosen by the text of the error, so other failures are only
        // logged.
        if (message.contains(QStringLiteral("拒绝访问")))
            Toasts::showInfo(QStringLiteral(
                "请允许开机启动和注册表权限或把墨岚创作加入安全卫士的信任区，如：360安全卫士"));
        co_return false;
    }
}

QCoro::Task<bool> WriteRoom::create(const LockMode &mode, qint64 target)
{
    // A second stay would take a second deposit; another account's stored stay would be overwritten
    // and lost for its owner. Refused before anything changes, start at login included.
    if (_moder || _creating)
        throw AppException(QStringLiteral("您已在小黑屋中"));
    // Read once before the waits, so the stay is stored under the account that asked for it.
    const qint64 uid = currentUid();
    if (const std::optional<WriteRoomInfo> stored = loadInfo(); stored && stored->ownedByOther(uid))
        throw AppException(QStringLiteral("本机还有其他账号的小黑屋未结束，请先登录该账号"));
    // Set before the first wait, so a second call during the request is refused.
    _creating = true;
    const QPointer<WriteRoom> self(this);
    try {
        auto creating = api().roomCreate(mode, target);
        const WriteRoomInfoDto dto = co_await std::move(creating);
        WriteRoomInfo info = WriteRoomInfo::fromDto(dto);
        info.uid = uid;
        saveInfo(info);
        // Has to be gone before enter() loads it: a leftover 3000 would complete a new stay of
        // 3000 words at once.
        co_await kv().remove(WriteModer::valueKey);
        co_await enter(info);
        // In seconds, unlike the life time in milliseconds; complete() works out the total time
        // from it.
        co_await kv().setInt(enterTimeKey, nowMs() / 1000);
    } catch (...) {
        // The room may have been destroyed during a wait, so its members are touched only while
        // the pointer holds.
        if (self) {
            _creating = false;
            cancelStartup();
        }
        throw;
    }
    if (self)
        _creating = false;
    co_return true;
}

QCoro::Task<void> WriteRoom::reenter(std::optional<WriteRoomInfo> info)
{
    // A stay that began while the caller was waiting is kept and not replaced.
    if (!info || _moder)
        co_return;
    co_await enter(*info);
}

QCoro::Task<void> WriteRoom::enter(WriteRoomInfo info)
{
    const qint64 stored = WriteModer::loadValue();
    std::shared_ptr<WriteModer> moder;
    if (*info.lockMode == LockMode::realTime)
        moder = std::make_shared<RealTimeModer>(info, stored, _scheduler);
    else if (*info.lockMode == LockMode::writeTime)
        moder = std::make_shared<WriteTimeModer>(info, stored);
    else
        moder = std::make_shared<WriteWordModer>(info, stored);
    // Connected before completeIfReached(), whose signal would otherwise be lost.
    QObject::connect(moder.get(), &WriteModer::targetReached, this, [this] { startComplete(); });
    _moder = moder;
    // Makes the number copied by waits of an earlier stay out of date.
    ++_stay;
    co_await onEnter();
    co_await WakelockKit::enable();
    Toasts::showInfo(QStringLiteral("已进入小黑屋，赶紧码字吧！"));
    // Comes last, so the window is locked before a completion can start. The local pointer keeps
    // the keeper alive if the stay was left during the waits; it is inactive then and signals
    // nothing.
    moder->completeIfReached();
}

QCoro::Task<void> WriteRoom::onEnter()
{
    _desk.setCaptionShown(false);
    renewRoomLifeTime();
    scheduleRenew();
    emit stayChanged();
    co_await _desk.lockWindow();
    const quint64 stay = _stay;
    _raiseTimer = _scheduler.schedule(1s, this, [this, stay] {
        _raiseTimer.reset();
        // A timer from an earlier stay must not raise the window for this one.
        if (stay != _stay || !_moder)
            return;
        _desk.raiseWindow();
        // Blur counts only from here on, so focus changes while entering bring no warning.
        _watchingBlur = true;
    });
}

void WriteRoom::changeWrite(qint64 seconds, qint64 words)
{
    // Input after the target or after leaving is not counted.
    if (_moder && _moder->active())
        _moder->changeWrite(seconds, words);
}

void WriteRoom::startComplete()
{
    // A signal handler can't wait, so the task runs detached.
    detachLogged(complete(), QStringLiteral("WriteRoom._complete"));
}

QCoro::Task<void> WriteRoom::complete()
{
    const quint64 stay = _stay;
    // Carries the error text out of the handlers, because C++ allows no co_await inside a catch
    // block.
    QString failure;
    try {
        if (!_moder)
            throw AppException(leftText());
        // An own reference, since leave() takes _moder away while the texts are still needed.
        const std::shared_ptr<WriteModer> moder = _moder;
        auto finishing = api().roomFinish(moder->info().roomNo, 2);
        co_await std::move(finishing);
        const QString target = moder->targetText();
        QString label;
        QString value;
        if (*moder->info().lockMode == LockMode::writeWord) {
            label = QStringLiteral("总用时");
            // Read before leave() removes the key. A stay of 20 s shows as 60 s; without a stored
            // time the value stays empty.
            if (const std::optional<qint64> entered = kv().getInt(enterTimeKey))
                value = Times::secondToHCh(std::max<qint64>(nowMs() / 1000 - *entered, 60));
        } else {
            label = QStringLiteral("完成字数");
            value = Writes::humanWords(moder->typedWords()) + QStringLiteral("字");
        }
        co_await leave(QStringLiteral("完成锁定目标，已离开小黑屋"));
        _desk.showLeaveDialog(target, label, value);
        co_return;
    } catch (const ApiError &error) {
        // Integer division: 401 gives 4 and the sign-in text, while 4011 gives 40 and keeps the
        // service's message.
        failure = error.code() / 100 == 4 ? QStringLiteral("身份认证失效，请联系客服解救") : error.message();
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    CommonLog::logError(QStringLiteral("WriteRoom._complete: ") + failure);
    QPointer<WriteRoom> self(this);
    auto asking = _desk.confirmLeaveFailed(failure);
    const std::optional<bool> retry = co_await std::move(asking);
    // The stay may have ended by another way while the question was open.
    if (!self || stay != _stay || !_moder)
        co_return;
    // No answer retries after 5 s, true retries at once, false gives up. The id of this timer is
    // not kept, so cancelTimers() doesn't reach it and the test in the callback stops it after a
    // leave.
    if (!retry) {
        _scheduler.schedule(5s, this, [this, stay] {
            if (stay == _stay && _moder)
                startComplete();
        });
    } else if (*retry) {
        startComplete();
    } else {
        detachLogged(giveUp(true), QStringLiteral("WriteRoom.giveUp"));
    }
}

QCoro::Task<void> WriteRoom::giveUp(bool force)
{
    if (!_moder) {
        // Nothing runs: nothing to report, nothing to take.
        if (force)
            co_return;
        throw AppException(leftText());
    }
    // Copied before the request, as the keeper may be gone afterwards.
    const QString roomNo = _moder->info().roomNo;
    const quint64 stay = _stay;
    try {
        auto finishing = api().roomFinish(roomNo, 3);
        co_await std::move(finishing);
    } catch (const std::exception &error) {
        // Without force a failed report leaves the stay running and the caller gets the error;
        // with force the stay ends here all the same.
        if (!force)
            throw;
        CommonLog::logError(QStringLiteral("WriteRoom.giveUp: ") + messageOf(error));
    }
    // Another way out may have finished during the request, and leaving again would show a second
    // message.
    if (stay != _stay || !_moder)
        co_return;
    co_await leave(QStringLiteral("未完成目标，押金已扣除"));
}

QCoro::Task<void> WriteRoom::unlock()
{
    if (!_moder)
        throw AppException(leftText());
    // Sends no finish report, unlike complete() and giveUp().
    co_await leave(QStringLiteral("官方解锁成功，已离开小黑屋"));
}

QCoro::Task<void> WriteRoom::checkRescued()
{
    if (!_moder)
        throw AppException(QStringLiteral("您还未进入小黑屋"));
    // A normal return from this method means the stay has ended; while it goes on, the caller gets
    // an exception.
    const quint64 stay = _stay;
    bool wasRescued = false;
    try {
        auto asking = api().roomCurrent();
        const WriteRoomInfoDto current = co_await std::move(asking);
        if (stay != _stay || !_moder)
            throw AppException(leftText());
        // The same room is still current, so its newer data is stored and shown before the
        // refusal.
        if (_moder->info().checkRoomNo(current.roomNo)) {
            WriteRoomInfo info = _moder->info();
            info.update(current);
            saveInfo(info);
            _moder->updateInfo(info);
            throw AppException(QStringLiteral("您的好友还未完成解救"));
        }
        // A different current room means this one is over, which counts as a rescue.
        wasRescued = true;
    } catch (const ApiError &error) {
        if (error.code() != noRoomCode)
            throw;
        wasRescued = true;
    }
    // Done after the handlers, where co_await is allowed again.
    if (wasRescued)
        co_await rescued();
}

QCoro::Task<void> WriteRoom::rescued()
{
    if (!_moder)
        throw AppException(leftText());
    WriteRoomInfo info = _moder->info();
    // Capped at the maximum: 2 of 3 becomes 3, and 3 of 3 stays 3.
    info.rescued = std::min(info.rescued + 1, info.rescueMax);
    _moder->updateInfo(info);
    co_await leave(QStringLiteral("好友解救成功，已离开小黑屋"));
}

QCoro::Task<void> WriteRoom::leave(QString message)
{
    // Raised before any wait, so pending work of this stay drops out when it resumes.
    ++_stay;
    saveInfo(std::nullopt);
    // The move leaves _moder null, so the room counts as left during the waits below, while the
    // local pointer keeps the keeper alive for its last signal.
    const std::shared_ptr<WriteModer> moder = std::move(_moder);
    if (moder)
        moder->leave(message);
    co_await onLeave();
    co_await WakelockKit::disable();
    Toasts::showInfo(message);
    kv().remove(enterTimeKey);
}

QCoro::Task<void> WriteRoom::onLeave()
{
    _desk.setCaptionShown(true);
    kv().remove(lifeTimeKey);
    // A renewal still pending would store the life time again after its removal.
    cancelTimers();
    _watchingBlur = false;
    emit stayChanged();
    cancelStartup();
    co_await _desk.unlockWindow();
}

void WriteRoom::cancelTimers()
{
    // Resetting each id as well makes a second call harmless.
    for (std::optional<quint64> *timer : {&_backgroundTimer, &_renewTimer, &_raiseTimer}) {
        if (*timer)
            _scheduler.cancel(**timer);
        timer->reset();
    }
}

void WriteRoom::cancelStartup()
{
    // The desk is a parameter and not a capture: captures live in the lambda object, which is gone
    // while the coroutine may still be waiting.
    auto disabling = [](WriteRoomDesk &desk) -> QCoro::Task<void> {
        try {
            co_await desk.disableStartup();
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("disableStartup: ") + messageOf(error) + QLatin1Char('\n'));
        }
    };
    detachLogged(disabling(_desk), QStringLiteral("WriteRoom.cancelStartup"));
}

void WriteRoom::renewRoomLifeTime()
{
    // The moment, in milliseconds, until which a restart may still resume the stay.
    kv().setInt(lifeTimeKey, nowMs() + dayMs);
}

void WriteRoom::scheduleRenew()
{
    // Cancelling first keeps a single chain of renewals, as each run schedules the next.
    if (_renewTimer)
        _scheduler.cancel(*_renewTimer);
    _renewTimer = _scheduler.schedule(std::chrono::milliseconds(dayMs), this, [this] {
        _renewTimer.reset();
        renewRoomLifeTime();
        scheduleRenew();
    });
}

void WriteRoom::onBackground()
{
    if (!_moder)
        return;
    CommonLog::logInfo(QStringLiteral("小黑屋切到后台"));
    renewRoomLifeTime();
    // A repeated call starts the full limit again.
    if (_backgroundTimer)
        _scheduler.cancel(*_backgroundTimer);
    _backgroundTimer = _scheduler.schedule(backgroundLimit, this, [this] {
        _backgroundTimer.reset();
        detachLogged(backgroundTimeout(), QStringLiteral("WriteRoom.onBackground"));
    });
}

QCoro::Task<void> WriteRoom::backgroundTimeout()
{
    // Stopped before the wait, so the life time is not renewed while the stay is being given up.
    if (_renewTimer)
        _scheduler.cancel(*_renewTimer);
    _renewTimer.reset();
    QPointer<WriteRoom> self(this);
    // Forced, so the stay ends even when the service can't be reached.
    co_await giveUp(true);
    if (self)
        _desk.showAwayFailure();
}

void WriteRoom::onForeground()
{
    if (!_moder)
        return;
    CommonLog::logInfo(QStringLiteral("小黑屋切回前台"));
    // Coming back starts a new day of life time and drops the pending limit.
    renewRoomLifeTime();
    if (_backgroundTimer)
        _scheduler.cancel(*_backgroundTimer);
    _backgroundTimer.reset();
}

void WriteRoom::onWindowBlur()
{
    if (!_moder || !_watchingBlur)
        return;
    Toasts::showInfo(QStringLiteral("小黑屋锁定中，请勿逃离墨岚"));
    _desk.raiseWindow();
}

bool WriteRoom::checkInfo()
{
    const std::optional<qint64> lifeTime = kv().getInt(lifeTimeKey);
    if (!lifeTime)
        return true;
    // Used up by each check; onEnter() writes a new one when the stay resumes.
    kv().remove(lifeTimeKey);
    // Stored at 10:00, it runs until 10:00 the next day; a start at 11:00 that day is too late,
    // and exactly 10:00 still passes.
    if (*lifeTime >= nowMs())
        return true;
    cancelStartup();
    _desk.showAwayFailure();
    return false;
}

QCoro::Task<void> WriteRoom::startupCheck()
{
    std::optional<WriteRoomInfo> info = loadInfo();
    if (!info || _moder)
        co_return;
    const qint64 uid = currentUid();
    if (info->ownedByOther(uid)) {
        // Another account's stay: not this author's to resume or to end. It stays stored, with its
        // progress and life time, for its owner's next start.
        CommonLog::logInfo(
            QStringLiteral("WriteRoom.startupCheck: the stored stay belongs to another account"));
        co_return;
    }
    // Tested before the service is asked, so an expired stay is dropped even offline.
    if (!checkInfo()) {
        saveInfo(std::nullopt);
        co_return;
    }
    std::optional<WriteRoomInfo> resumed;
    try {
        auto asking = api().roomCurrent();
        const WriteRoomInfoDto current = co_await std::move(asking);
        // Another room number means the stored stay is over; the service's current one is not
        // taken up in its place.
        if (info->checkRoomNo(current.roomNo)) {
            info->update(current);
            // The service knows the stay as this account's.
            info->uid = uid;
            saveInfo(info);
            resumed = info;
        } else {
            saveInfo(std::nullopt);
        }
    } catch (const ApiError &error) {
        // Only the "no room" code drops the stay; after other service errors it resumes as stored.
        if (error.code() == noRoomCode)
            saveInfo(std::nullopt);
        else
            resumed = info;
    } catch (const std::exception &) {
        // Without an answer the stay resumes as it was stored.
        resumed = info;
    }
    try {
        // Does nothing when no stay was resumed.
        co_await reenter(resumed);
    } catch (const std::exception &error) {
        Toasts::showFail(messageOf(error));
    }
}
