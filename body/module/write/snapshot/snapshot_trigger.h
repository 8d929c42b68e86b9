#pragma once

#include "entity/sync/document/document_client.h"
#include "entity/sync/document/emergency_level.h"
#include "module/processor/process_task.h"
#include "module/write/snapshot/auto_snapshot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class AppClock;
class AppNetwork;
class ProcessUi;
class Scheduler;
class SecretStore;
class WriterSnapshot;

// Automatic snapshots: every document change stores its time under SnapshotTrigger:<uid>; a
// snapshot follows once the chosen interval (AutoSnapshotDuration) has passed since the change the
// previous snapshot covered (SnapshotExecute:<uid>), waiting on one timer when it has not yet. One
// automatic snapshot runs at a time; each uses a new WriterSnapshot.
class SnapshotTrigger : public QObject
{
    Q_OBJECT

public:
    // The clock, scheduler, network and secret store default to the program's.
    explicit SnapshotTrigger(Scheduler *scheduler = nullptr, const AppClock *clock = nullptr,
        AppNetwork *network = nullptr, SecretStore *secrets = nullptr, QObject *parent = nullptr);
    ~SnapshotTrigger() override;

    // The program's trigger (UI thread).
    static SnapshotTrigger &instance();

    // Once, after start-up: listens to the worker's document-status events ("status:snapshot") and
    // tries once.
    void startup(ProcessUi &bridge);
    // One document-status event ([status, records, local]).
    void onStatusEvent(const TaskValue &params);
    void onStatus(DocumentStatus status, const QList<DocumentClient> &records);

    // The time given or the clock's now.
    void attemptAutoSnapshot(std::optional<qint64> now = std::nullopt);
    void cancelAutoSnapshotTimer();
    // A change: records its time and tries.
    void triggerSnapshot();
    // Stores the interval and tries again under it. Switched off, a timer already pending stays;
    // when it fires it finds no interval.
    QCoro::Task<void> setAutoSnapshot(AutoSnapshot value);

    bool hasPendingTimer() const { return _timer != 0; }
    bool isRunning() const { return _running != nullptr; }

    // The prompt about the space snapshots take; at most once per run.
    static QString spacePromptText();

signals:
    // An automatic snapshot has ended (the path, empty after a failure).
    void autoSnapshotEnded(const QString &path);

private:
    QCoro::Task<void> runAutoSnapshot();

    Scheduler *_scheduler;
    const AppClock *_clock;
    AppNetwork *_network;
    SecretStore *_secrets;
    quint64 _timer = 0;
    std::unique_ptr<WriterSnapshot> _running;
    bool _spacePromptShown = false;
};
