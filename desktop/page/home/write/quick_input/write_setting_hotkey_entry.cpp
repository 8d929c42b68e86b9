/*
 * A single coroutine that completes at once, without suspending.
 */
#include "desktop/page/home/write/quick_input/write_setting_hotkey_entry.h"

QCoro::Task<> openWriteSettingOnHotkeys()
{
    co_return;
}
