/*
 * Runs the setting dialog between two looks at the bound page: one before it opens, one after it
 * closes.
 */
#include "write_open_write_setting.h"

#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "module/write/engine/module_editor.h"
#include "util/app_exception.h"

QCoro::Task<void> WriteOpenWriteSetting::runDirect()
{
    if (!state)
        throw AppException(QStringLiteral("界面设置未绑定写作页"));
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    auto showing = WriteSettingDialog::showOn(WriteSettingDialog::basic);
    co_await std::move(showing);
    // Asked again because the page may have gone while the dialog was open; then nothing is
    // refreshed.
    if (WritePageAction *page = state.get())
        page->updatePanel();
}
