#include "write_open_sensitive.h"

#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenSensitive::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    // The dialog works on the page's editor: raises "_Editor未初始化" before it is mounted.
    ModuleEditor::editController();
}
