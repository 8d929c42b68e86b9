#include "write_open_random_name.h"

#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenRandomName::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
}
