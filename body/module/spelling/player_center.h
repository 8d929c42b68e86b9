#pragma once

#include "entity/dto/player_info.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A room's front to the process-wide cache of player profiles, fetched from the race service. The
// room's fetches go through one queue, one request at a time: the uids asked for meanwhile wait in
// it and go together in the next request, at most `batchSize` of them. A profile asked for while a
// request carries its uid waits for that answer.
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
    // Uids one request asks for at most: the largest room.
    static constexpr int batchSize = 50;
    // Uids the queue holds at most; a prefetch past them is left out (asked for again when shown).
    static constexpr int queueLimit = 500;

    explicit PlayerCenter(Services services = Services::standard());
    ~PlayerCenter();

    // Queues, without waiting for them, the profiles the cache does not hold.
    void prefetch(const std::vector<qint64> &uids);
    // The cached profile, else fetched and cached: alone when no other uid waits, else with them.
    // A uid its request left out or failed is asked for once more; after that the failure is raised.
    QCoro::Task<PlayerInfo> getPlayerInfo(qint64 uid);
    // The cached profile, else the stand-by "玩家<uid>" (not cached) with the changes pushed for it.
    static PlayerInfo fastGetPlayInfo(qint64 uid);
    static std::optional<PlayerInfo> cached(qint64 uid);
    // Changes the cached profile; one not read yet takes the change when it arrives.
    static void updatePlayInfo(qint64 uid, const std::function<void(PlayerInfo &)> &change);
    static void putCache(const PlayerInfo &info);
    // Empties the shared cache (a test's fresh start).
    static void clearCache();

    struct Queue;

private:
    Services _services;
    // Shared with the running requests: the room may be gone when an answer comes.
    std::shared_ptr<Queue> _queue;
};
