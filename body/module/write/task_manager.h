#pragma once

#include "entity/dto/ling_change_dto.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class AppClock;
class Scheduler;

// Reports the use of a feature that finishes a task of the user centre to the service, once per
// account (the daily task once per local day), remembers it in the settings ("<uid>:<task name>" →
// the time the service accepted it) and takes over the new 灵石 balance. A refusal by the service
// is dropped until the next trigger; a failed connection tries again every 60 seconds. UI thread.
class TaskManager : public QObject
{
    Q_OBJECT

public:
    // The tasks this program finishes, with their number and kind on the service (main tasks, kind
    // 1, are numbered apart from daily tasks, kind 2).
    enum class Task {
        useChapterNameFormat,
        useGlobalSearch,
        switchBookshelfModeDesktop,
        useWorkspaceDesktop,
        spellingShare,
    };
    static int seq(Task task);
    static int type(Task task);
    static QString name(Task task);

    // The service call: POST "/primary/task/submit" with {id, seq, type}.
    using Submit = std::function<QCoro::Task<LingChangeDto>(QString id, qint64 seq, qint64 type)>;

    // `secret` is the deployment's task secret that the submission id is made with.
    TaskManager(Submit submit, QString secret, const AppClock &clock, Scheduler &scheduler,
        QObject *parent = nullptr);

    // Reports a main task unless this account reported it before. Returns at once.
    void taskMainTrigger(Task task);
    // Reports the daily task unless it was reported today. Returns at once.
    void taskDailyTrigger();

    bool isUnderWay(const QString &key) const { return _underWay.contains(key); }

    static QString taskKey(qint64 uid, Task task);
    // 32 lower-case hexadecimal digits: the MD5 digest of "<uid>:<seq>:<type>:<minutes>:<secret>",
    // where minutes are the whole minutes since the epoch, so one task of one account submitted
    // twice within a minute carries the same id.
    static QString submissionId(qint64 uid, Task task, qint64 nowMs, const QString &secret);

signals:
    // A submission ended: accepted by the service, or refused.
    void taskEnded(const QString &key, bool accepted);
    // A submission did not reach the service; it is sent again in a minute.
    void taskDeferred(const QString &key);

private:
    void submit(qint64 uid, Task task, const QString &key);
    QCoro::Task<void> commitTask(qint64 uid, Task task, QString key);

    Submit _submit;
    QString _secret;
    const AppClock &_clock;
    Scheduler &_scheduler;
    QSet<QString> _underWay;
};

// The process-wide task manager (the program's REST client, deployment secret and clocks).
TaskManager &taskManager();
void taskMainTrigger(TaskManager::Task task);
void taskDailyTrigger();
