#include "module/spelling/player_center.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "module/spelling/spelling_bounds.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QCache>
#include <QCoroFuture>
#include <QHash>
#include <QPromise>
#include <QSet>

namespace {
QCache<qint64, PlayerInfo> &profileCache()
{
    static QCache<qint64, PlayerInfo> cache(PlayerCenter::cacheLimit);
    static const GlobalSlate::Member joined("PlayerCenter.cache", [] { cache.clear(); });
    return cache;
}

// Changes pushed for players whose profile is not read yet (its fetch still running or failed): they
// show on the stand-by profile and are laid over the profile when it arrives, so none is lost.
QHash<qint64, QList<std::function<void(PlayerInfo &)>>> &lateChanges()
{
    static QHash<qint64, QList<std::function<void(PlayerInfo &)>>> changes;
    static const GlobalSlate::Member joined("PlayerCenter.lateChanges", [] { changes.clear(); });
    return changes;
}

// Changes kept a player at most: the latest, which name, picture and rank as they are now.
constexpr int lateChangeLimit = 8;

PlayerInfo withLateChanges(PlayerInfo info)
{
    for (const auto &change : lateChanges().value(info.uid))
        change(info);
    return SpellingBounds::cutProfile(info);
}
} // namespace

PlayerCenter::Services PlayerCenter::Services::standard()
{
    Services services;
    services.fetchInfos = [](std::vector<qint64> uids) { return api().spelling().getPlayerInfos(uids); };
    services.fetchInfo = [](qint64 uid) { return api().spelling().getPlayerInfo(uid); };
    return services;
}

// The room's queue of profiles to fetch.
struct PlayerCenter::Queue
{
    // Uids waiting for the next request, in the order asked.
    std::vector<qint64> pending;
    // Every queued or asked uid with the end of the request that carries it.
    QHash<qint64, std::shared_ptr<QPromise<void>>> ends;
    // Uids a caller waits for (not only a prefetch): one of them alone goes as a single request.
    QSet<qint64> wanted;
    // The failure of the last request that carried a uid, while it has no profile.
    QHash<qint64, QString> failures;
    bool running = false;

    // The end of the request that will carry `uid`, queued when none does.
    QFuture<void> enqueue(qint64 uid)
    {
        if (const auto found = ends.value(uid))
            return found->future();
        auto end = std::make_shared<QPromise<void>>();
        end->start();
        ends.insert(uid, end);
        pending.push_back(uid);
        return end->future();
    }

    void finish(qint64 uid)
    {
        wanted.remove(uid);
        if (const auto end = ends.take(uid))
            end->finish();
    }
};

PlayerCenter::PlayerCenter(Services services)
    : _services(std::move(services))
    , _queue(std::make_shared<Queue>())
{ }

PlayerCenter::~PlayerCenter() = default;

std::optional<PlayerInfo> PlayerCenter::cached(qint64 uid)
{
    if (const PlayerInfo *info = profileCache().object(uid))
        return *info;
    return std::nullopt;
}

void PlayerCenter::putCache(const PlayerInfo &info)
{
    profileCache().insert(info.uid, new PlayerInfo(withLateChanges(info)));
    lateChanges().remove(info.uid);
}

void PlayerCenter::clearCache()
{
    profileCache().clear();
    lateChanges().clear();
}

PlayerInfo PlayerCenter::fastGetPlayInfo(qint64 uid)
{
    if (auto info = cached(uid))
        return *info;
    return withLateChanges(PlayerInfo::named(uid));
}

void PlayerCenter::updatePlayInfo(qint64 uid, const std::function<void(PlayerInfo &)> &change)
{
    if (PlayerInfo *info = profileCache().object(uid)) {
        change(*info);
        return;
    }
    auto &changes = lateChanges();
    if (!changes.contains(uid) && changes.size() >= cacheLimit)
        return;
    auto &kept = changes[uid];
    kept.append(change);
    if (kept.size() > lateChangeLimit)
        kept.removeFirst();
}

namespace {
// Sends the queue's requests one after another until it is empty; a second call while one runs does
// nothing.
QCoro::Task<> pumpProfiles(std::shared_ptr<PlayerCenter::Queue> queue, PlayerCenter::Services services)
{
    if (queue->running)
        co_return;
    queue->running = true;
    while (!queue->pending.empty()) {
        std::vector<qint64> uids;
        while (!queue->pending.empty() && uids.size() < size_t(PlayerCenter::batchSize)) {
            const qint64 uid = queue->pending.front();
            queue->pending.erase(queue->pending.begin());
            if (profileCache().contains(uid))
                queue->finish(uid);
            else
                uids.push_back(uid);
        }
        if (uids.empty())
            continue;
        QString failure;
        try {
            if (uids.size() == 1 && queue->wanted.contains(uids.front())) {
                auto fetching = services.fetchInfo(uids.front());
                const PlayerInfo info = co_await std::move(fetching);
                PlayerCenter::putCache(info);
            } else {
                auto fetching = services.fetchInfos(uids);
                const std::vector<PlayerInfo> infos = co_await std::move(fetching);
                for (const PlayerInfo &info : infos)
                    PlayerCenter::putCache(info);
            }
        } catch (const std::exception &error) {
            failure = errorText(error);
            CommonLog::logWarn(
                QStringLiteral("PlayerCenter: %1个玩家信息获取失败：").arg(uids.size()) + failure);
        }
        for (const qint64 uid : uids) {
            if (failure.isEmpty())
                queue->failures.remove(uid);
            else
                queue->failures.insert(uid, failure);
            queue->finish(uid);
        }
    }
    queue->running = false;
}
} // namespace

void PlayerCenter::prefetch(const std::vector<qint64> &uids)
{
    if (!_services.fetchInfos)
        return;
    int leftOut = 0;
    for (const qint64 uid : uids) {
        if (profileCache().contains(uid) || _queue->ends.contains(uid))
            continue;
        if (_queue->ends.size() >= queueLimit) {
            ++leftOut;
            continue;
        }
        _queue->enqueue(uid);
    }
    if (leftOut > 0)
        CommonLog::logWarn(QStringLiteral("PlayerCenter: 待获取的玩家信息过多，%1个未排队").arg(leftOut));
    if (!_queue->pending.empty())
        detachLogged(pumpProfiles(_queue, _services), QStringLiteral("PlayerCenter.prefetch"));
}

QCoro::Task<PlayerInfo> PlayerCenter::getPlayerInfo(qint64 uid)
{
    // Held by value: the room may be gone when an answer comes.
    const std::shared_ptr<Queue> queue = _queue;
    const Services services = _services;
    // The request that carries the uid is waited for; when it left the uid out or failed, the uid
    // is asked for once more.
    for (int round = 0; round < 2; ++round) {
        if (auto info = cached(uid))
            co_return *info;
        queue->wanted.insert(uid);
        QFuture<void> end = queue->enqueue(uid);
        detachLogged(pumpProfiles(queue, services), QStringLiteral("PlayerCenter.getPlayerInfo"));
        co_await end;
    }
    if (auto info = cached(uid))
        co_return *info;
    throw AppException(queue->failures.value(uid, QStringLiteral("玩家信息获取失败")));
}
