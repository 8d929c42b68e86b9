#pragma once

#include <QCoroTask>

#include <functional>

// A counted keep-awake switch: the screen stays on while at least one user holds it. The platform's
// switch is installed by the desktop front end (setPlatformSwitch); without one only the count moves.
class WakelockKit
{
public:
    static QCoro::Task<void> enable();
    static QCoro::Task<void> disable();
    static int count();

    // Called with true to keep the screen on, false to let it sleep.
    static void setPlatformSwitch(std::function<void(bool)> keepOn);
};
