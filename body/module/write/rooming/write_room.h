#pragma once

#include "module/write/rooming/write_moder.h"
#include "module/write/rooming/write_room_info.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppClock;
class Scheduler;
class WriteRoomDesk;
class WriterApi;

// The running stay as the dialogs and the writing page see it: its progress keeper, which holds the
// stay's current record and stays readable (with the way the stay ended) after the stay is over.
struct WriteRoomLocking
{
    std::shared_ptr<WriteModer> moder;
};

// The write room (小黑屋): at most one stay at a time, created on the writer service against a
// deposit, fed by the word collector, left by completion, giving up, a friend's rescue or an
// official unlock. While a stay runs the window is locked, the program starts at login, and the
// stay's life time ("RoomLifeTime") is renewed; a day away gives it up. UI thread only.
class WriteRoom : public QObject
{
    Q_OBJECT

public:
    // Setting keys.
    static const QString infoKey; // "WriteRoomInfo"
    static const QString enterTimeKey; // "enterTime"
    static const QString lifeTimeKey; // "RoomLifeTime"

    // The service, timers and clock: the program's when none are given.
    explicit WriteRoom(WriteRoomDesk &desk, WriterApi *api = nullptr, Scheduler *scheduler = nullptr,
        const AppClock *clock = nullptr, QObject *parent = nullptr);
    ~WriteRoom() override;

    // A stay runs (also while its completion is being reported).
    bool inRooming() const { return _moder != nullptr; }
    const std::shared_ptr<WriteModer> &moder() const { return _moder; }
    // The running stay, none without one.
    std::optional<WriteRoomLocking> locking() const;

    // Makes sure the program starts at login; false (with a toast) when it cannot.
    QCoro::Task<bool> connect();
    // Creates a stay on the service and enters it. A failure leaves nothing stored, undoes start at
    // login and is passed on.
    QCoro::Task<bool> create(const LockMode &mode, qint64 target);
    // Enters a stored stay (after a restart), continuing from its stored progress; none: nothing.
    QCoro::Task<void> reenter(std::optional<WriteRoomInfo> info);

    // A counted input from the word collector.
    void changeWrite(qint64 seconds, qint64 words);

    // Ends the stay with the loss of the deposit. Without force, a failed report is passed on and
    // the stay goes on; with force the stay ends locally whatever the service says.
    QCoro::Task<void> giveUp(bool force = false);
    // The official unlock: the code was checked by the caller.
    QCoro::Task<void> unlock();
    // Asks the service whether a friend has rescued this stay; fails with "您的好友还未完成解救"
    // while not.
    QCoro::Task<void> checkRescued();

    // Run once after a signed-in account has started: resumes a stored stay, or forgets it when it
    // ran out while the program was away or the service no longer knows it.
    QCoro::Task<void> startupCheck();

    // From the life cycle while a stay runs.
    void onBackground();
    void onForeground();
    // The window lost the focus.
    void onWindowBlur();

    // Stored record (none when absent or unreadable).
    static std::optional<WriteRoomInfo> loadInfo();

signals:
    // A stay began or ended: the writing page shows or hides its progress.
    void stayChanged();

private:
    QCoro::Task<void> enter(WriteRoomInfo info);
    QCoro::Task<void> onEnter();
    QCoro::Task<void> onLeave();
    QCoro::Task<void> leave(QString message);
    QCoro::Task<void> complete();
    void startComplete();
    QCoro::Task<void> rescued();
    // The life time check of a stored stay at start: false when it ran out (the author is told).
    bool checkInfo();
    void renewRoomLifeTime();
    void scheduleRenew();
    void cancelStartup();
    void cancelTimers();
    QCoro::Task<void> backgroundTimeout();
    WriterApi &api() const;
    qint64 nowMs() const;

    WriteRoomDesk &_desk;
    WriterApi *_api;
    Scheduler &_scheduler;
    const AppClock &_clock;
    std::shared_ptr<WriteModer> _moder;
    std::optional<quint64> _backgroundTimer;
    std::optional<quint64> _renewTimer;
    std::optional<quint64> _raiseTimer;
    bool _watchingBlur = false;
    // A stay is being created: a second one would take a second deposit.
    bool _creating = false;
    // Each stay has its own number: late timers and answers of an ended one are dropped.
    quint64 _stay = 0;
};

// The program's write room: none until the desktop side installs it. UI thread only.
WriteRoom *roomingInstance();
void installRoomingInstance(WriteRoom *room);
// A stay runs in the program's write room.
bool inRooming();
