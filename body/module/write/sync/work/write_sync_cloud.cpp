#include "module/write/sync/work/write_sync_cloud.h"

#include "module/sync/doc_sync_client.h"
#include "module/sync/session/instant_step.h"
#include "tool/tasks/detach_logged.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace {

QString textOf(std::exception_ptr error)
{
    return DocSyncClient::errorText(error);
}

QByteArray bytesOf(const std::string &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QCoro::Task<> nothingToApply()
{
    co_return;
}

} // namespace

WriteSyncCloud::WriteSyncCloud(
    DocSyncClient &engine, std::shared_ptr<SyncCloudLink> link, Scheduler &scheduler)
    : _engine(engine)
    , _link(std::move(link))
    , _scheduler(scheduler)
    , _timers(std::make_unique<QObject>())
    , _syncDebounce([this] { syncDue(); }, scheduler)
    , _alive(std::make_shared<int>(0))
{ }

WriteSyncCloud::~WriteSyncCloud() = default;

void WriteSyncCloud::run(EmergencyLevel level, bool showError)
{
    detachLogged(request(level, showError), QStringLiteral("WriteSyncCloud.run"));
}

QCoro::Task<> WriteSyncCloud::request(EmergencyLevel level, bool showError)
{
    const std::weak_ptr<int> alive = _alive;
    ++_taking;
    std::exception_ptr refused;
    try {
        auto taking = takeRequest(level, showError);
        co_await std::move(taking);
    } catch (...) {
        refused = std::current_exception();
    }
    if (alive.expired())
        co_return;
    --_taking;
    if (refused && showError)
        handleError(refused);
}

void WriteSyncCloud::resetForUser()
{
    ++_generation;
    _queue.clear();
    _counter = 1;
    _instantPriority = false;
    _checkoutWanted = false;
    _showError = false;
    // Taken out first: a failed waiting request resumes its session right here.
    const QHash<std::uint32_t, Pack> pending = std::exchange(_pending, {});
    for (const Pack &pack : pending) {
        _scheduler.cancel(pack.timer);
        std::optional<Completer<Answer>> waiting = pack.result;
        if (waiting && !waiting->isCompleted())
            waiting->complete(
                Answer {false, std::make_exception_ptr(AppException(QStringLiteral("response timeout")))});
    }
}

QCoro::Task<> WriteSyncCloud::takeRequest(EmergencyLevel level, bool showError)
{
    if (level == EmergencyLevel::ignore)
        co_return;
    if (_engine.isShutdown())
        throw AppException(QStringLiteral("单机模式禁止云同步"));
    const std::weak_ptr<int> alive = _alive;
    if (level == EmergencyLevel::_immediateCheckout) {
        _instantPriority = false;
        // A session already running must not hand the instant priority back when it ends.
        _checkoutWanted = true;
    } else {
        if (level == EmergencyLevel::fate && _counter == 0)
            co_return;
        if (level != EmergencyLevel::_immediate) {
            auto asking = _engine.isManualSync();
            const bool manual = co_await std::move(asking);
            if (alive.expired() || manual)
                co_return;
            if (level != EmergencyLevel::fate)
                ++_counter;
        }
        auto asking = _link->isNetworkConnected();
        const bool network = co_await std::move(asking);
        if (alive.expired())
            co_return;
        if (!network)
            throw AppException(QStringLiteral("当前网络不可用，请检查您的网络设置"));
    }
    if (showError)
        _showError = true;
    // A request never postpones a sooner sync; one of the same or a shorter delay restarts the wait.
    const std::chrono::milliseconds delay(emergencyDelayMs(level));
    if (_syncDebounce.currentDelay() >= delay)
        _syncDebounce.debounce(delay);
}

void WriteSyncCloud::syncDue()
{
    detachLogged(sync(), QStringLiteral("WriteSyncCloud._sync"));
}

QCoro::Task<> WriteSyncCloud::sync()
{
    if (_syncing) {
        // The running loop repeats once more for this request (a checkout asked for meanwhile too).
        _counter = std::max(_counter, 2);
        co_return;
    }
    if (_draining) {
        // Packages of other devices are being applied: the sync starts as soon as the last is in.
        _afterRun = true;
        co_return;
    }
    if (_engine.syncStartTime() > 0) {
        // A run this driver did not start holds the engine: try again shortly instead of dropping
        // the sync.
        if (_syncDebounce.currentDelay() >= FunctionProxy::defaultDelay)
            _syncDebounce.debounce(FunctionProxy::defaultDelay);
        co_return;
    }
    const std::weak_ptr<int> alive = _alive;
    const std::uint64_t generation = _generation;
    _syncing = true;
    _counter = 1;
    std::exception_ptr failure;
    try {
        auto sticking = syncStick(generation);
        co_await std::move(sticking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;
    _syncing = false;
    if (generation != _generation) {
        // The account changed meanwhile: the outcome and its retry were the previous account's. A
        // sync the new account asked for while this one ran starts now.
        if (_counter >= 2) {
            _counter = 1;
            _syncDebounce.debounce(std::chrono::milliseconds(0));
        }
        co_return;
    }
    const bool show = _showError;
    _showError = false;
    if (show && _engine.lastSyncException())
        handleError(_engine.lastSyncException());
    if (failure) {
        if (textOf(failure) == QStringLiteral("当前处于停止同步状态"))
            _counter = 0;
        else
            _engine.logger().error(QStringLiteral("WriteSyncCloud#_sync:") + textOf(failure));
        if (show)
            handleError(failure);
    }
    if (_counter > 0)
        scheduleRetry();
}

QCoro::Task<> WriteSyncCloud::syncStick(std::uint64_t generation)
{
    // After every wait: a session begun for an account that was switched away from stops here.
    while (true) {
        if (!_queue.empty()) {
            auto draining = runQueue();
            co_await std::move(draining);
            if (generation != _generation)
                co_return;
        }
        // The instant path needs the push link; without it the session checks out.
        bool instant = _instantPriority;
        if (instant) {
            auto asking = _link->isSyncConnected();
            instant = co_await std::move(asking);
            if (generation != _generation)
                co_return;
        }
        // A session that begins with a checkout serves every checkout asked for until now.
        if (!instant)
            _checkoutWanted = false;
        auto syncing = _engine.sync(instant);
        co_await std::move(syncing);
        if (generation != _generation || _engine.lastSyncException())
            co_return;
        _instantPriority = !std::exchange(_checkoutWanted, false);
        if (!_queue.empty()) {
            auto draining = runQueue();
            co_await std::move(draining);
            if (generation != _generation)
                co_return;
        }
        if (_counter < 2) {
            _counter = 0;
            co_return;
        }
        _counter = 1;
    }
}

void WriteSyncCloud::scheduleRetry()
{
    if (_retryScheduled)
        return;
    _retryScheduled = true;
    _scheduler.schedule(retryDelay, _timers.get(), [this] {
        _retryScheduled = false;
        if (_counter > 0)
            detachLogged(sync(), QStringLiteral("WriteSyncCloud._sync"));
    });
}

QCoro::Task<> WriteSyncCloud::setManualSync(bool manual)
{
    const std::weak_ptr<int> alive = _alive;
    auto storing = _engine.setManualSync(manual);
    co_await std::move(storing);
    if (manual)
        co_return;
    auto linking = _link->isSyncConnected();
    const bool connected = co_await std::move(linking);
    if (!connected || alive.expired())
        co_return;
    auto asking = _engine.isNeedUpload();
    const bool waiting = co_await std::move(asking);
    if (waiting && !alive.expired())
        instant(true);
}

QCoro::Task<> WriteSyncCloud::handleSyncData(int id, QByteArray bytes)
{
    if (_engine.isShutdown())
        co_return;
    switch (id) {
    case syncCommitId:
        onCommit(SyncMessageCodec::decode<SyncCommit>(bytes));
        co_return;
    case syncRequestId: {
        const SyncRequest request = SyncMessageCodec::decode<SyncRequest>(bytes);
        // This device's own request coming back over the account's topics is already registered.
        if (QString::fromStdString(request.deviceid()) == _engine.context().deviceId)
            co_return;
        // Packages are small; a larger one, or one whose length is not the one it names, is not held,
        // so that its answer leads to a checkout.
        const std::size_t length = request.datdata().size();
        if (length > std::size_t(InstantStep::sizeLimit) || length != request.filesize()) {
            _engine.logger().warn(QStringLiteral("WriteSyncCloud#handleSyncData: 即时同步包被忽略 %1 %2 %3")
                                      .arg(request.requestid())
                                      .arg(length)
                                      .arg(request.filesize()));
            co_return;
        }
        registerRequest(request, std::nullopt);
        co_return;
    }
    case syncResponseId:
        onResponse(SyncMessageCodec::decode<SyncResponse>(bytes));
        co_return;
    default:
        throw AppException(QStringLiteral("未知云同步数据"));
    }
}

std::uint32_t WriteSyncCloud::newRequestId() const
{
    // Random rather than the second of sending: two requests of one second, or of two devices, would
    // share it. An id still waiting for its answer is never handed out again.
    std::uint32_t id = 0;
    while (id == 0 || _pending.contains(id))
        id = QRandomGenerator::system()->generate();
    return id;
}

void WriteSyncCloud::registerRequest(const SyncRequest &request, std::optional<Completer<Answer>> result)
{
    const std::uint32_t id = request.requestid();
    if (_pending.contains(id))
        throw AppException(QStringLiteral("即时同步重复 %1 %2").arg(id).arg(request.sequence()));
    Pack pack;
    pack.request = request;
    pack.result = std::move(result);
    pack.timer = _scheduler.schedule(responseTimeout, _timers.get(), [this, id] {
        const auto found = _pending.find(id);
        if (found == _pending.end())
            return;
        std::optional<Completer<Answer>> waiting = found->result;
        _pending.erase(found);
        if (waiting && !waiting->isCompleted())
            waiting->complete(
                Answer {false, std::make_exception_ptr(AppException(QStringLiteral("response timeout")))});
    });
    _pending.insert(id, std::move(pack));
}

void WriteSyncCloud::onResponse(const SyncResponse &response)
{
    const auto found = _pending.find(response.requestid());
    if (found == _pending.end()) {
        // Never seen, or its 5 s ran out: the checkout brings whatever the service took.
        checkout(false);
        return;
    }
    Pack pack = *found;
    _pending.erase(found);
    _scheduler.cancel(pack.timer);
    if (pack.result) {
        if (!pack.result->isCompleted()) {
            Answer answer {response.compress(), nullptr};
            if (response.error() != 0)
                answer.error = std::make_exception_ptr(InstantRefused(int(response.error())));
            pack.result->complete(std::move(answer));
        }
        return;
    }
    const SyncRequest request = pack.request;
    const std::uint32_t error = response.error();
    appendFollowingTask(
        std::int64_t(request.sequence()), [request, error](DocSyncClient &client, std::int64_t local) {
            // A refused package was not taken: nothing to apply.
            if (error != 0)
                return nothingToApply();
            return client.cloudInstant(local, bytesOf(request.datdata()));
        });
}

void WriteSyncCloud::onCommit(const SyncCommit &commit)
{
    const std::int64_t sequence = std::int64_t(commit.sequence());
    const QString resource = QString::fromStdString(commit.resource());
    appendFollowingTask(sequence - 1, [sequence, resource](DocSyncClient &client, std::int64_t local) {
        return client.cloudUpload(local, sequence, resource);
    });
}

void WriteSyncCloud::appendFollowingTask(std::int64_t base, Follow apply)
{
    DocSyncClient *engine = &_engine;
    const std::uint64_t user = _engine.userGeneration();
    const std::weak_ptr<int> alive = _alive;
    appendQueueTask([this, engine, base, apply = std::move(apply), user, alive]() -> QCoro::Task<> {
        return applyFollowing(this, alive, engine, user, base, apply);
    });
}

QCoro::Task<> WriteSyncCloud::applyFollowing(WriteSyncCloud *self, std::weak_ptr<int> alive,
    DocSyncClient *client, std::uint64_t generation, std::int64_t base, Follow apply)
{
    // Queued for another account: the engine now belongs to someone else.
    if (client->userGeneration() != generation)
        co_return;
    auto reading = client->getClientSequence();
    const std::int64_t local = co_await std::move(reading);
    // The driver and its engine go together when the account's sync is torn down meanwhile.
    if (alive.expired() || client->userGeneration() != generation)
        co_return;
    if (local != base) {
        self->checkout(false);
        co_return;
    }
    const std::exception_ptr before = client->lastSyncException();
    auto applying = apply(*client, local);
    co_await std::move(applying);
    if (alive.expired())
        co_return;
    const std::exception_ptr after = client->lastSyncException();
    if (after && after != before)
        self->checkout(false);
}

void WriteSyncCloud::appendQueueTask(QueueTask task)
{
    _queue.push_back(std::move(task));
    if (_counter >= 1) {
        instant(false);
        return;
    }
    // No session pending: applied at once, one after the other in the order they came (two at the
    // same time would have the engine refuse the second).
    if (!_draining)
        detachLogged(drainQueue(this, _alive), QStringLiteral("WriteSyncCloud._appendSyncQueueTask"));
}

QCoro::Task<> WriteSyncCloud::drainQueue(WriteSyncCloud *self, std::weak_ptr<int> alive)
{
    self->_draining = true;
    // A sync that fell due meanwhile goes first: its session applies the rest of the queue in order,
    // so a stream of other devices' packages never holds this device's own changes back.
    while (!self->_queue.empty() && !self->_afterRun) {
        QueueTask task = std::move(self->_queue.front());
        self->_queue.pop_front();
        std::exception_ptr failure;
        try {
            auto running = task();
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired())
            co_return;
        if (failure) {
            self->_engine.logger().error(
                QStringLiteral("WriteSyncCloud#_appendSyncQueueTask:") + textOf(failure));
            self->checkout(false);
        }
    }
    self->_draining = false;
    // At once, in the next turn of the loop.
    if (std::exchange(self->_afterRun, false))
        self->_syncDebounce.debounce(std::chrono::milliseconds(0));
}

QCoro::Task<> WriteSyncCloud::runQueue()
{
    while (!_queue.empty()) {
        QueueTask task = std::move(_queue.front());
        _queue.pop_front();
        std::exception_ptr failure;
        try {
            auto running = task();
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            _engine.logger().error(QStringLiteral("WriteSyncCloud#_runSyncQueueTask:") + textOf(failure));
            checkout(false);
        }
    }
}

QCoro::Task<bool> WriteSyncCloud::handleInstant(
    std::int64_t sequence, QString deviceId, std::int64_t size, std::int64_t filesize, QString file)
{
    auto asking = _link->account();
    const SyncCloudLink::Account account = co_await std::move(asking);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("读取同步包失败"));
    const QByteArray package = in.readAll();
    SyncRequest request;
    request.set_requestid(newRequestId());
    request.set_sequence(std::uint32_t(sequence));
    request.set_deviceid(deviceId.toStdString());
    request.set_size(std::int32_t(size));
    request.set_filesize(std::uint32_t(filesize));
    request.set_datdata(package.toStdString());
    if (account.vipType != 1)
        request.set_viptype(std::uint32_t(account.vipType));
    if (account.cloudSize != 0)
        request.set_cloudsize(std::uint32_t(account.cloudSize));
    Completer<Answer> result;
    // Registered before it leaves, so that an answer cannot overtake the registration.
    registerRequest(request, result);
    const std::uint32_t id = request.requestid();
    std::exception_ptr unsent;
    try {
        auto sending = sendSyncData(true, syncRequestId, SyncMessageCodec::encode(request));
        co_await std::move(sending);
    } catch (...) {
        unsent = std::current_exception();
    }
    if (unsent) {
        const auto found = _pending.find(id);
        if (found != _pending.end()) {
            _scheduler.cancel(found->timer);
            _pending.erase(found);
        }
        std::rethrow_exception(unsent);
    }
    const Answer answer = co_await result;
    if (answer.error)
        std::rethrow_exception(answer.error);
    co_return answer.compress;
}

QCoro::Task<> WriteSyncCloud::handleUploaded(std::int64_t sequence, QString resource)
{
    SyncCommit commit;
    commit.set_sequence(std::uint32_t(sequence));
    commit.set_resource(resource.toStdString());
    auto sending = sendSyncData(false, syncCommitId, SyncMessageCodec::encode(commit));
    co_await std::move(sending);
}

QCoro::Task<int> WriteSyncCloud::onlineDeviceCount()
{
    auto asking = _link->onlineDeviceCount();
    const int count = co_await std::move(asking);
    co_return count;
}

QCoro::Task<> WriteSyncCloud::sendSyncData(bool toServer, int id, QByteArray bytes)
{
    std::exception_ptr failure;
    try {
        auto sending = _link->sendSyncData(toServer, id, std::move(bytes), _engine.context().userId);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString text = textOf(failure);
    _engine.logger().error(QStringLiteral("WriteSyncCloud#_sendSyncData:") + text);
    // Not delivered, or no push link at all.
    if (text.startsWith(QStringLiteral("无法投递消息")) || text == QStringLiteral("推送服务离线"))
        throw AppException(QStringLiteral("未连接同步服务"));
    std::rethrow_exception(failure);
}

void WriteSyncCloud::handleError(std::exception_ptr error)
{
    _link->showInfo(textOf(error));
}
