#include "write_open_sensitive.h"

#include "desktop/page/home/write/sensitive/write_sensitive_word_dialog.h"
#include "module/write/engine/module_editor.h"
#include "widget/editor/edit_controller.h"

QCoro::Task<void> WriteOpenSensitive::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    // The dialog works on the page's editor: raises "_Editor未初始化" before it is mounted.
    QPointer<EditController> controller(dynamic_cast<EditController *>(&ModuleEditor::editController()));
    auto showing = WriteSensitiveWordDialog::showFor(controller);
    co_await std::move(showing);
}
