#include "module/spelling/player_center.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

#include <QCache>
#include <QCoroFuture>
#include <QPromise>

namespace {
QCache<qint64, PlayerInfo> &profileCache()
{
    static QCache<qint64, PlayerInfo> cache(PlayerCenter::cacheLimit);
    static const GlobalSlate::Member joined("PlayerCenter.cache", [] { cache.clear(); });
    return cache;
}
} // namespace

PlayerCenter::Services PlayerCenter::Services::standard()
{
    Services services;
    services.fetchInfos = [](std::vector<qint64> uids) { return api().spelling().getPlayerInfos(uids); };
    services.fetchInfo = [](qint64 uid) { return api().spelling().getPlayerInfo(uid); };
    return services;
}

PlayerCenter::PlayerCenter(Services services)
    : _services(std::move(services))
    , _inFlight(std::make_shared<InFlight>())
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
    profileCache().insert(info.uid, new PlayerInfo(info));
}

void PlayerCenter::clearCache()
{
    profileCache().clear();
}

PlayerInfo PlayerCenter::fastGetPlayInfo(qint64 uid)
{
    return cached(uid).value_or(PlayerInfo::named(uid));
}

void PlayerCenter::updatePlayInfo(qint64 uid, const std::function<void(PlayerInfo &)> &change)
{
    if (PlayerInfo *info = profileCache().object(uid))
        change(*info);
}

void PlayerCenter::prefetch(const std::vector<qint64> &uids)
{
    std::vector<qint64> missing;
    QSet<qint64> seen;
    for (const qint64 uid : uids) {
        if (seen.contains(uid) || _inFlight->contains(uid) || profileCache().contains(uid))
            continue;
        seen.insert(uid);
        missing.push_back(uid);
    }
    if (missing.empty() || !_services.fetchInfos)
        return;
    detachLogged(fetchMissing(std::move(missing)), QStringLiteral("PlayerCenter.prefetch"));
}

namespace {
// Marks uids as being fetched until the fetch ends, answered or not; those waiting on them wake.
class FetchMark
{
public:
    FetchMark(std::shared_ptr<QHash<qint64, QFuture<void>>> inFlight, std::vector<qint64> uids)
        : _inFlight(std::move(inFlight))
        , _uids(std::move(uids))
    {
        _done.start();
        for (const qint64 uid : _uids)
            _inFlight->insert(uid, _done.future());
    }

    ~FetchMark()
    {
        for (const qint64 uid : _uids)
            _inFlight->remove(uid);
        _done.finish();
    }

private:
    std::shared_ptr<QHash<qint64, QFuture<void>>> _inFlight;
    std::vector<qint64> _uids;
    QPromise<void> _done;
};
} // namespace

QCoro::Task<> PlayerCenter::fetchMissing(std::vector<qint64> uids)
{
    // Holds the marks by value: the room may be gone when the answer comes.
    const FetchMark mark(_inFlight, uids);
    auto fetching = _services.fetchInfos(uids);
    const std::vector<PlayerInfo> infos = co_await std::move(fetching);
    for (const PlayerInfo &info : infos)
        putCache(info);
}

QCoro::Task<PlayerInfo> PlayerCenter::getPlayerInfo(qint64 uid)
{
    // Held by value: the room may be gone when an answer comes.
    const std::shared_ptr<InFlight> inFlight = _inFlight;
    const auto fetchInfo = _services.fetchInfo;
    // A fetch already asking for the uid is waited for; its answer may lack the profile.
    while (!cached(uid) && inFlight->contains(uid)) {
        QFuture<void> done = inFlight->value(uid);
        co_await done;
    }
    if (auto info = cached(uid))
        co_return *info;
    const FetchMark mark(inFlight, {uid});
    auto fetching = fetchInfo(uid);
    const PlayerInfo info = co_await std::move(fetching);
    putCache(info);
    co_return PlayerInfo(info);
}
