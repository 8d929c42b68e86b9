/*
 * Decides when an automatic snapshot is due and runs it. A status event with changed records
 * passes through onStatus() to triggerSnapshot(), which stores the time of the change and calls
 * attemptAutoSnapshot(). That compares the stored times with the chosen interval and then does
 * nothing, sets a timer that tries again, or starts runAutoSnapshot(). _timer and _running keep it
 * to one pending timer and one run at a time.
 */
#include "module/write/snapshot/snapshot_trigger.h"

#include "entity/sync/document/document_message.h"
#include "module/account/master.h"
#include "module/processor/process_ui.h"
#include "module/write/snapshot/snapshot_keys.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "tool/app/app_lifecycle.h"
#include "tool/event/scheduler.h"
#include "tool/key/constants.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

SnapshotTrigger::SnapshotTrigger(
    Scheduler *scheduler, const AppClock *clock, AppNetwork *network, SecretStore *secrets, QObject *parent)
    : QObject(parent)
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _clock(clock ? clock : AppClock::system())
    , _network(network)
    , _secrets(secrets)
{ }

SnapshotTrigger::~SnapshotTrigger()
{
    // The timer's callback uses this object, so it must not fire after the object is gone.
    cancelAutoSnapshotTimer();
}

SnapshotTrigger &SnapshotTrigger::instance()
{
    static QPointer<SnapshotTrigger> trigger;
    static const GlobalSlate::Member joined("SnapshotTrigger", [] { delete trigger.data(); });
    // The QPointer turns null when the trigger is deleted, so the next call builds a new one.
    if (!trigger)
        trigger = new SnapshotTrigger;
    return *trigger;
}

QString SnapshotTrigger::spacePromptText()
{
    return QStringLiteral(
        "当前设备的墨岚快照所占用的空间较大，建议删除无用快照或开启\"仅保留最近20个快照\"。");
}

void SnapshotTrigger::startup(ProcessUi &bridge)
{
    // "status:" events reach every key that begins with "status:".
    bridge.registerEvent(
        QStringLiteral("status:snapshot"), [this](const TaskValue &params) { onStatusEvent(params); });
    // The times are kept in storage, so a change from an earlier session can come due here without
    // a new event.
    attemptAutoSnapshot();
}

void SnapshotTrigger::onStatusEvent(const TaskValue &params)
{
    const document_message::StatusNotice notice = document_message::toStatusNotice(params);
    onStatus(notice.status, notice.records);
}

void SnapshotTrigger::onStatus(DocumentStatus status, const QList<DocumentClient> &records)
{
    if (status == DocumentStatus::reset)
        return;
    for (const DocumentClient &record : records) {
        // One changed record is enough: for changed values 0, 0, 2 the third triggers once and the
        // loop ends.
        if (record.changed != 0) {
            triggerSnapshot();
            return;
        }
    }
}

void SnapshotTrigger::triggerSnapshot()
{
    // The same instant is stored and passed on, so the attempt measures from the very time it
    // recorded.
    const qint64 now = _clock->nowMs();
    detachLogged(kv().setInt(Constants::keySnapshotTrigger(Master::uid()), now),
        QStringLiteral("SnapshotTrigger._triggerSnapshot"));
    attemptAutoSnapshot(now);
}

void SnapshotTrigger::cancelAutoSnapshotTimer()
{
    if (_timer != 0)
        _scheduler->cancel(_timer);
    _timer = 0;
}

QCoro::Task<void> SnapshotTrigger::setAutoSnapshot(AutoSnapshot value)
{
    // A timer still pending may fire later, but it then reads a duration of 0 and stops.
    if (value == AutoSnapshot::never) {
        auto removingName = kv().remove(snapshot_keys::autoSnapshot());
        co_await std::move(removingName);
        auto removingDuration = kv().remove(snapshot_keys::autoSnapshotDuration());
        co_await std::move(removingDuration);
        co_return;
    }
    auto storingName = kv().setString(snapshot_keys::autoSnapshot(), auto_snapshot::name(value));
    co_await std::move(storingName);
    auto storingDuration
        = kv().setInt(snapshot_keys::autoSnapshotDuration(), auto_snapshot::durationMs(value));
    co_await std::move(storingDuration);
    // A pending timer was set for the old interval and would block a new one. After a change from
    // 6 hours to 10 minutes, the attempt below works out the wait afresh.
    cancelAutoSnapshotTimer();
    attemptAutoSnapshot();
}

void SnapshotTrigger::attemptAutoSnapshot(std::optional<qint64> now)
{
    const qint64 duration = kv().readInt(snapshot_keys::autoSnapshotDuration(), 0);
    if (duration <= 0)
        return;
    const qint64 uid = Master::uid();
    const qint64 trigger = kv().readInt(Constants::keySnapshotTrigger(uid), 0);
    const qint64 execute = kv().readInt(Constants::keySnapshotExecute(uid), 0);
    // Equal times mean nothing to save; this also holds when neither was ever stored, as both then
    // read 0.
    if (trigger == execute)
        return;
    const qint64 elapsed = now.value_or(_clock->nowMs()) - execute;
    // An execute time at or after now, as when the clock was set back, starts nothing.
    if (elapsed <= 0)
        return;
    if (elapsed < duration) {
        // An existing timer is kept, so further changes do not push the snapshot back. With a
        // duration of 600000 and 150000 elapsed, the timer runs for 450000 ms.
        if (_timer == 0) {
            _timer = _scheduler->schedule(std::chrono::milliseconds(duration - elapsed), this, [this] {
                // Cleared first, so that the new attempt may set a timer again. It reads the
                // settings and times afresh.
                _timer = 0;
                attemptAutoSnapshot();
            });
        }
        return;
    }
    if (_running)
        return;
    // Set before the coroutine starts, which uses it at once; until it is reset, further attempts
    // return above.
    _running = std::make_unique<WriterSnapshot>(_network, _secrets);
    detachLogged(runAutoSnapshot(), QStringLiteral("SnapshotTrigger.attemptAutoSnapshot"));
}

QCoro::Task<void> SnapshotTrigger::runAutoSnapshot()
{
    QString path;
    try {
        auto writing = _running->snapshot(false);
        path = co_await std::move(writing);
        if (!_spacePromptShown && !_running->isKeepRecent()) {
            auto checking = _running->checkSpaceUsageLarge();
            const bool large = co_await std::move(checking);
            if (large && appLifecycle() && !_spacePromptShown) {
                // Set before waiting for the answer, so that later runs see it even if the user
                // declines.
                _spacePromptShown = true;
                auto asking = appLifecycle()->showPromptSafe(QStringLiteral("自动快照"), spacePromptText());
                const bool go = co_await std::move(asking);
                if (go)
                    Routes::openLink(QStringLiteral("zerapond://data_backup"));
            }
        }
    } catch (const AppException &error) {
        CommonLog::logError(QStringLiteral("attemptAutoSnapshot:") + error.message());
        Toasts::showFail(QStringLiteral("自动快照失败，") + error.message());
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("attemptAutoSnapshot:") + QString::fromUtf8(error.what()));
        Toasts::showFail(QStringLiteral("自动快照失败，") + QString::fromUtf8(error.what()));
    }
    // Reached after success and after either caught failure. The reset comes before the signal, so
    // a receiver may start a new attempt. The path is empty if the snapshot itself failed, but
    // stays set if only the space check or prompt did.
    _running.reset();
    emit autoSnapshotEnded(path);
}
