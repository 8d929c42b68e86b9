#include "write_open_write_setting.h"

#include "module/write/engine/module_editor.h"
#include "util/app_exception.h"

QCoro::Task<void> WriteOpenWriteSetting::runDirect()
{
    if (!state)
        throw AppException(QStringLiteral("界面设置未绑定写作页"));
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    if (WritePageAction *page = state.get())
        page->updatePanel();
}
