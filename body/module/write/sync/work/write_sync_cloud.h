#pragma once

#include "module/sync/sync_cloud_handler.h"
#include "module/write/sync/work/sync_cloud_link.h"
#include "proto/sync_message_codec.h"
#include "tool/app/completer.h"
#include "tool/event/function_proxy.h"
#include "tool/event/scheduler.h"

#include <QHash>
#include <QObject>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DocSyncClient;

// The worker's cloud driver: decides when the engine runs a sync session and carries everything
// that travels over the push link.
//
// Every document change asks for a sync at a level; the requests are debounced by the level's
// delay (a request never postpones a sooner sync), a session is repeated once for all requests that
// came during it, and a failed session is tried again after 360 s. The first session after start
// and every session asked for as a checkout begin with a checkout; after a successful one the next
// tries the instant path first while the push link is up. A request needs the network but not the
// push link: without it sessions still run, as checkouts, so that a broker outage never keeps the
// author's changes from the cloud (the sync service does not need the push link, only instant
// packages do).
//
// Instant packages go out as SyncRequest and wait 5 s for the service's SyncResponse; another
// device's request is held until its response and then applied when it follows the local sequence
// directly (else a checkout). A committed upload is announced with SyncCommit. What other devices
// announce is applied between sessions, one at a time in the order it came: while a session is
// pending or running it waits in a queue. A session that falls due while such a package is being
// applied starts as soon as that ends.
class WriteSyncCloud : public SyncCloudHandler
{
public:
    static constexpr std::chrono::seconds retryDelay {360};
    static constexpr std::chrono::seconds responseTimeout {5};
    static constexpr int syncCommitId = 100;
    static constexpr int syncRequestId = 101;
    static constexpr int syncResponseId = 102;

    WriteSyncCloud(DocSyncClient &engine, std::shared_ptr<SyncCloudLink> link,
        Scheduler &scheduler = Scheduler::system());
    ~WriteSyncCloud() override;

    // A sync request at the level; refusals are shown only with showError.
    void run(EmergencyLevel level, bool showError) override;
    // Drops the queue and the held packages of the previous user; its own waiting request fails as
    // unanswered, and the next session begins with a checkout.
    void resetForUser() override;
    // The same, completing when the request was taken (or refused).
    QCoro::Task<> request(EmergencyLevel level, bool showError);
    void checkout(bool showError) { run(EmergencyLevel::_immediateCheckout, showError); }
    void instant(bool showError) { run(EmergencyLevel::_immediate, showError); }
    // Stores the manual-sync switch; switching it off with changes waiting and the push link up asks
    // for an instant sync that shows its errors.
    QCoro::Task<> setManualSync(bool manual);

    QCoro::Task<> handleSyncData(int id, QByteArray bytes) override;
    QCoro::Task<bool> handleInstant(std::int64_t sequence, QString deviceId, std::int64_t size,
        std::int64_t filesize, QString file) override;
    QCoro::Task<> handleUploaded(std::int64_t sequence, QString resource) override;
    QCoro::Task<int> onlineDeviceCount() override;

    // Shows a failure to the author as a toast.
    void handleError(std::exception_ptr error);

    int requestCounter() const { return _counter; }
    bool instantPriority() const { return _instantPriority; }
    bool isRetryScheduled() const { return _retryScheduled; }
    qsizetype pendingRequests() const { return _pending.size(); }
    qsizetype queuedTasks() const { return qsizetype(_queue.size()); }
    // Requests still asking the UI thread whether they may sync.
    int requestsInFlight() const { return _taking; }
    // A session of this driver, or a run of other devices' packages, is under way. The engine is idle
    // between two steps of one (while the next package asks for the local sequence).
    bool isRunning() const override { return _syncing || _draining; }

private:
    struct Answer
    {
        bool compress = false;
        std::exception_ptr error;
    };
    struct Pack
    {
        SyncRequest request;
        // Only for this device's own request.
        std::optional<Completer<Answer>> result;
        Scheduler::Id timer = 0;
    };
    using QueueTask = std::function<QCoro::Task<>()>;

    QCoro::Task<> takeRequest(EmergencyLevel level, bool showError);
    void syncDue();
    QCoro::Task<> sync();
    QCoro::Task<> syncStick(std::uint64_t generation);
    void scheduleRetry();
    std::uint32_t newRequestId() const;
    void registerRequest(const SyncRequest &request, std::optional<Completer<Answer>> result);
    void onResponse(const SyncResponse &response);
    void onCommit(const SyncCommit &commit);
    void appendQueueTask(QueueTask task);
    // Runs the queued tasks outside a session until none is left.
    static QCoro::Task<> drainQueue(WriteSyncCloud *self, std::weak_ptr<int> alive);
    // Applies another device's package once the queue reaches it: only for the account it came for,
    // only when it follows this device's sequence (`base`), otherwise a checkout fetches it; a
    // failure to apply also asks for a checkout.
    using Follow = std::function<QCoro::Task<>(DocSyncClient &client, std::int64_t local)>;
    void appendFollowingTask(std::int64_t base, Follow apply);
    static QCoro::Task<> applyFollowing(WriteSyncCloud *self, std::weak_ptr<int> alive, DocSyncClient *client,
        std::uint64_t generation, std::int64_t base, Follow apply);
    QCoro::Task<> runQueue();
    QCoro::Task<> sendSyncData(bool toServer, int id, QByteArray bytes);

    DocSyncClient &_engine;
    std::shared_ptr<SyncCloudLink> _link;
    Scheduler &_scheduler;
    // Context of the timers: they die with the driver.
    std::unique_ptr<QObject> _timers;
    FunctionProxy _syncDebounce;
    int _counter = 1;
    bool _instantPriority = false;
    // A checkout was asked for that no session has begun with yet.
    bool _checkoutWanted = false;
    bool _retryScheduled = false;
    bool _showError = false;
    int _taking = 0;
    // True while sync() drives sessions (a due sync then only raises the counter).
    bool _syncing = false;
    // True while queued tasks run outside a session (drainQueue).
    bool _draining = false;
    // A sync fell due while the queue was being drained: the drain's end starts it.
    bool _afterRun = false;
    // Raised by every account reset: a session that ends writes the driver's state only when it ran
    // for the account that is signed in now.
    std::uint64_t _generation = 0;
    QHash<std::uint32_t, Pack> _pending;
    std::deque<QueueTask> _queue;
    std::shared_ptr<int> _alive;
};
