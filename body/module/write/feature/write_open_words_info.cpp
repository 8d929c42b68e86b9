/*
 * Waits for the keyboard to hide before the statistics are shown.
 */
#include "write_open_words_info.h"

#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenWordsInfo::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    ModuleEditor::showWordsInfo();
}
