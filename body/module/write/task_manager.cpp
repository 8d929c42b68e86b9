/*
 * Reports finished tasks to the service and remembers in the settings which ones it accepted. A
 * trigger checks the login and the stored key, submit keeps a key from being sent twice at once,
 * and commitTask makes the call and sorts the outcome into accepted, refused or deferred. A key
 * stays in _underWay through the waits between attempts, so triggers in the meantime do nothing.
 * The free functions at the end go through one shared manager.
 */
#include "module/write/task_manager.h"

#include "data/api/api_error.h"
#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "module/account/master.h"
#include "tool/config/app_config.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "util/global_slate.h"

#include <QCryptographicHash>
#include <QPointer>

namespace {

constexpr std::chrono::milliseconds retryAfter(60000);
constexpr qint64 dayMs = 86400000;

} // namespace

int TaskManager::seq(Task task)
{
    switch (task) {
    case Task::useChapterNameFormat:
        return 2;
    case Task::useGlobalSearch:
        return 5;
    case Task::switchBookshelfModeDesktop:
        return 6;
    // Both tasks have the number 7 and differ only by type(), so the number alone does not
    // identify a task.
    case Task::useWorkspaceDesktop:
    case Task::spellingShare:
        return 7;
    }
    return 0;
}

int TaskManager::type(Task task)
{
    return task == Task::spellingShare ? 2 : 1;
}

// The name is part of the settings key. Changing a string here would make tasks that were already
// reported look new.
QString TaskManager::name(Task task)
{
    switch (task) {
    case Task::useChapterNameFormat:
        return QStringLiteral("useChapterNameFormat");
    case Task::useGlobalSearch:
        return QStringLiteral("useGlobalSearch");
    case Task::switchBookshelfModeDesktop:
        return QStringLiteral("switchBookshelfModeDesktop");
    case Task::useWorkspaceDesktop:
        return QStringLiteral("useWorkspaceDesktop");
    case Task::spellingShare:
        return QStringLiteral("spellingShare");
    }
    return {};
}

QString TaskManager::taskKey(qint64 uid, Task task)
{
    return QString::number(uid) + QLatin1Char(':') + name(task);
}

// For account 42, useGlobalSearch and nowMs 119999 the text is "42:5:1:1:" followed by the secret,
// and at 120000 the minute becomes 2. The secret is filled in last, so a percent sign within it
// cannot be taken for a placeholder.
QString TaskManager::submissionId(qint64 uid, Task task, qint64 nowMs, const QString &secret)
{
    const QString text = QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(uid)
                             .arg(seq(task))
                             .arg(type(task))
                             .arg(nowMs / 60000)
                             .arg(secret);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

TaskManager::TaskManager(
    Submit submit, QString secret, const AppClock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _submit(std::move(submit))
    , _secret(std::move(secret))
    , _clock(clock)
    , _scheduler(scheduler)
{ }

void TaskManager::taskMainTrigger(Task task)
{
    if (type(task) != 1 || !Master::isUserLogged())
        return;
    const qint64 uid = Master::uid();
    const QString key = taskKey(uid, task);
    // The presence of the key is enough here, whatever time it holds, so an accepted main task is
    // not sent again for this account.
    if (kv().containsKey(key))
        return;
    submit(uid, task, key);
}

// The key holds no date: each acceptance overwrites the time stored before, and that time decides
// whether the task is due again.
void TaskManager::taskDailyTrigger()
{
    if (!Master::isUserLogged())
        return;
    const qint64 uid = Master::uid();
    const QString key = taskKey(uid, Task::spellingShare);
    if (kv().containsKey(key)) {
        // Done today: now is before the end of the local day it was accepted on.
        const QDateTime accepted = QDateTime::fromMSecsSinceEpoch(kv().readInt(key, 0));
        const qint64 dayEnd = QDateTime(accepted.date(), QTime(0, 0)).toMSecsSinceEpoch() + dayMs;
        if (_clock.nowMs() < dayEnd)
            return;
    }
    submit(uid, Task::spellingShare, key);
}

void TaskManager::submit(qint64 uid, Task task, const QString &key)
{
    if (_underWay.contains(key))
        return;
    // Inserted before the coroutine starts, because it runs at once up to its first suspension and
    // may already remove the key.
    _underWay.insert(key);
    detachLogged(commitTask(uid, task, key), QStringLiteral("TaskManager.commitTask"));
}

// The key is taken by value because the coroutine outlives the caller's string.
QCoro::Task<void> TaskManager::commitTask(qint64 uid, Task task, QString key)
{
    const QPointer<TaskManager> self(this);
    bool refused = false;
    bool failed = false;
    try {
        const QString id = submissionId(uid, task, _clock.nowMs(), _secret);
        const LingChangeDto answer = co_await _submit(id, seq(task), type(task));
        // The manager may have been deleted during the call, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        // The balance belongs to the account the task was reported for.
        if (answer.ling && Master::uid() == uid)
            Master::updateLing(*answer.ling);
        co_await kv().setInt(key, _clock.nowMs());
    } catch (const ApiError &error) {
        // A non-zero code is the service's own answer and ends the attempt without storing the
        // key. Code 0 is treated like a failed connection and is tried again.
        refused = error.code() != 0;
        failed = !refused;
        CommonLog::logWarn(QStringLiteral("TaskManager#_commitTask:") + error.message());
    } catch (const std::exception &error) {
        failed = true;
        CommonLog::logWarn(QStringLiteral("TaskManager#_commitTask:") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (failed) {
        emit taskDeferred(key);
        // The retry calls commitTask directly, since submit would turn it away while the key is
        // still in _underWay. The account and key stay those of the first attempt, even if another
        // user has logged in since.
        _scheduler.schedule(retryAfter, this, [this, uid, task, key] {
            detachLogged(commitTask(uid, task, key), QStringLiteral("TaskManager.commitTask"));
        });
        co_return;
    }
    _underWay.remove(key);
    emit taskEnded(key, !refused);
}

TaskManager &taskManager()
{
    // The pointer empties itself when the slate deletes the manager, so the next call builds a new
    // one.
    static QPointer<TaskManager> manager;
    static const GlobalSlate::Member joined("taskManager()", [] { delete manager.data(); });
    if (!manager) {
        manager = new TaskManager(
            [](QString id, qint64 seq, qint64 type) { return api().app().submitTask(id, seq, type); },
            AppConfig::taskSecret(), *AppClock::system(), Scheduler::system());
    }
    return *manager;
}

void taskMainTrigger(TaskManager::Task task)
{
    taskManager().taskMainTrigger(task);
}

void taskDailyTrigger()
{
    taskManager().taskDailyTrigger();
}
