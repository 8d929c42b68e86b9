#pragma once

#include "page/base_view_model.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class AppClock;
class SimpleCloudSyncEvent;
class SyncManager;

// The sync button's logic: which face it shows (the offline guest's, none before the push link has
// been reported, offline, or the syncing cloud), the cloud's animation with the sync runs, and the
// click that starts a sync.
class SyncActionViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    enum class Builder { Guest, None, Offline, Syncing };

    // Clicks closer than this to the last started one start nothing.
    static constexpr qint64 clickGapMs = 1500;

    explicit SyncActionViewVm(
        SyncManager &manager, const AppClock *clock = nullptr, QObject *parent = nullptr);
    ~SyncActionViewVm() override;

    void initState() override;
    void dispose() override;

    Builder builder() const;
    // The push link's state as last reported; none before the first report.
    std::optional<bool> connected() const { return _connected; }
    bool animating() const { return _animating; }

    // The syncing face's click: a forced checkout for a signed-in account, unless one was started
    // by a click less than 1.5 s ago (across all buttons of the program).
    QCoro::Task<> trySync();
    // The offline face's click: tells why the cloud sync is off.
    void offlineClick();

signals:
    // The cloud turns while a sync runs; at the end it completes its turn and stops.
    void animationRepeat();
    void animationFinish();

private:
    QCoro::Task<> askSyncing();

    SyncManager &_manager;
    const AppClock *_clock;
    std::shared_ptr<SimpleCloudSyncEvent> _listener;
    std::optional<bool> _connected;
    bool _animating = false;
    bool _listening = false;
};
