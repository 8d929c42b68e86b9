/*
 * Passes a settings change to the writing page's view model if one is found.
 */
#include "desktop/page/home/write/setting/notify_write_setting_change.h"

#include "desktop/page/home/write/vm/write_page_vm.h"
#include "page/view_model_registry.h"

void notifyWriteSettingChange()
{
    if (auto *page = findVMOpt<WritePageVm>())
        page->onWriteSettingChange();
}
