#include "platform/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp()
    : _thread([] { FcInit(); })
{ }

FontConfigWarmUp::~FontConfigWarmUp()
{
    _thread.join();
}
