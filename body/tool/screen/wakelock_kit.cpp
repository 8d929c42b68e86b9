#include "tool/screen/wakelock_kit.h"

namespace {

int counter = 0;

std::function<void(bool)> &platformSwitch()
{
    static std::function<void(bool)> keepOn;
    return keepOn;
}

void tellPlatform(bool keepOn)
{
    if (platformSwitch())
        platformSwitch()(keepOn);
}

} // namespace

QCoro::Task<void> WakelockKit::enable()
{
    ++counter;
    if (counter >= 1)
        tellPlatform(true);
    co_return;
}

QCoro::Task<void> WakelockKit::disable()
{
    --counter;
    if (counter >= 1)
        co_return;
    counter = 0;
    tellPlatform(false);
}

int WakelockKit::count()
{
    return counter;
}

void WakelockKit::setPlatformSwitch(std::function<void(bool)> keepOn)
{
    platformSwitch() = std::move(keepOn);
}
