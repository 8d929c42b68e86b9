/*
 * Requests the keyboard and waits for that to finish before testing focus, so the answer reflects
 * the request's effect.
 */
#include "caret_check.h"

#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

QCoro::Task<bool> caretReady()
{
    auto showing = ModuleEditor::showKeyboard();
    co_await std::move(showing);
    if (ModuleEditor::hasFocus())
        co_return true;
    Toasts::showInfo(QStringLiteral("请激活光标再操作！"));
    co_return false;
}
