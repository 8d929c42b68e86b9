#include "platform/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

FontConfigWarmUp::FontConfigWarmUp()
{
    // Without a thread (none can be made) Qt sets fontconfig up itself when it first needs a font.
    try {
        _thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) { }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (_thread.joinable())
        _thread.join();
}
