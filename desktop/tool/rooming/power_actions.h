#pragma once

#include <QCoroTask>

// Shutting the computer down, restarting it or sending it to hibernate, asked for from the write
// room's shut-down dialog.
class PowerActions
{
public:
    enum Action { shutDown = 0, restart = 1, hibernate = 2 };

    virtual ~PowerActions() = default;

    // Fails with "未知类型:<n>" for another number, and with the system's answer when it refuses.
    virtual QCoro::Task<void> run(int action) = 0;
};
