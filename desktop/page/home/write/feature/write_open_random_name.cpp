/*
 * Overrides runDirect, hides the keyboard first and completes when the awaited name dialog call
 * does.
 */
#include "write_open_random_name.h"

#include "desktop/page/home/write/random_name/write_random_name_dialog.h"
#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenRandomName::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    auto showing = WriteRandomNameDialog::showDialog();
    co_await std::move(showing);
}
