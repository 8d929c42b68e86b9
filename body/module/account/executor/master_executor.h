#pragma once

#include <QString>

#include <functional>
#include <nlohmann/json.hpp>

// The worker side of the account switches: reopens the worker's element-name index for the new
// account and resets the sync client to it. Runs on the worker thread.
class MasterExecutor
{
public:
    static constexpr const char *executorName = "MasterExecutor";

    // resetSync: point the sync client at a user; shutdownSync: stop the running sync.
    MasterExecutor(std::function<void(qint64)> resetSync, std::function<void()> shutdownSync);

    // Runs a task by function name with its parameters; an unknown name fails with the bridge's
    // message.
    nlohmann::ordered_json execute(const QString &function, const nlohmann::ordered_json &params);

private:
    std::function<void(qint64)> _resetSync;
    std::function<void()> _shutdownSync;
};
