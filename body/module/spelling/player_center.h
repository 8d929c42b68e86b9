#pragma once

#include "entity/dto/player_info.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A room's front to the process-wide cache of player profiles, fetched from the race service.
// Fetches of one room never ask for a uid that one of its fetches is already asking for: a profile
// asked for meanwhile waits for that answer.
class PlayerCenter
{
public:
    struct Services
    {
        std::function<QCoro::Task<std::vector<PlayerInfo>>(std::vector<qint64> uids)> fetchInfos;
        std::function<QCoro::Task<PlayerInfo>(qint64 uid)> fetchInfo;

        // The race service's calls.
        static Services standard();
    };

    // Profiles kept in the shared cache at most; the least recently used go first.
    static constexpr int cacheLimit = 2000;

    explicit PlayerCenter(Services services = Services::standard());
    ~PlayerCenter();

    // Fetches, in one call and without waiting for it, the profiles the cache does not hold.
    void prefetch(const std::vector<qint64> &uids);
    // The cached profile, else fetched and cached.
    QCoro::Task<PlayerInfo> getPlayerInfo(qint64 uid);
    // The cached profile, else the stand-by "玩家<uid>" (not cached).
    static PlayerInfo fastGetPlayInfo(qint64 uid);
    static std::optional<PlayerInfo> cached(qint64 uid);
    // Changes the cached profile when there is one.
    static void updatePlayInfo(qint64 uid, const std::function<void(PlayerInfo &)> &change);
    static void putCache(const PlayerInfo &info);
    // Empties the shared cache (a test's fresh start).
    static void clearCache();

private:
    using InFlight = QHash<qint64, QFuture<void>>;

    QCoro::Task<> fetchMissing(std::vector<qint64> uids);

    Services _services;
    // The uids this room's fetches are asking for, each with the end of its fetch; shared with the
    // running fetches.
    std::shared_ptr<InFlight> _inFlight;
};
