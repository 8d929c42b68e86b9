#pragma once

#include <QCoroTask>

// Starting the program when the user logs in, so that a write-room stay survives a restart.
class StartupRegistration
{
public:
    virtual ~StartupRegistration() = default;

    // Fails with a message that contains "拒绝访问" when permission is missing.
    virtual QCoro::Task<void> enable() = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<void> disable() = 0;
};
