/*
 * Counts the holders of the keep-awake state and passes the result to the installed platform
 * switch. Each enable needs one matching disable; the screen is released when the last holder lets
 * go.
 */
#include "tool/screen/wakelock_kit.h"

#include "util/global_slate.h"

namespace {

struct Wakelock
{
    int counter = 0;
    std::function<void(bool)> platformSwitch;
};

Wakelock &wakelock()
{
    static Wakelock state;
    static const GlobalSlate::Member joined("WakelockKit", [] { state = Wakelock(); });
    return state;
}

std::function<void(bool)> &platformSwitch()
{
    return wakelock().platformSwitch;
}

void tellPlatform(bool keepOn)
{
    if (platformSwitch())
        platformSwitch()(keepOn);
}

} // namespace

QCoro::Task<void> WakelockKit::enable()
{
    int &counter = wakelock().counter;
    ++counter;
    if (counter >= 1)
        tellPlatform(true);
    co_return;
}

QCoro::Task<void> WakelockKit::disable()
{
    int &counter = wakelock().counter;
    --counter;
    if (counter >= 1)
        co_return;
    // A surplus disable takes the count to -1; resetting it to 0 lets the next enable count as 1
    // again.
    counter = 0;
    tellPlatform(false);
}

int WakelockKit::count()
{
    return wakelock().counter;
}

void WakelockKit::setPlatformSwitch(std::function<void(bool)> keepOn)
{
    // The present count is not replayed to a new switch; it first hears of the next enable or
    // final disable.
    platformSwitch() = std::move(keepOn);
}
