/*
 * Undoes through the module editor when the shortcut's last data allows it, and otherwise only
 * shows a toast.
 */
#include "write_undo.h"

#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteUndo::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!shortcut->lastData.value_or(WriteData {}).canUndo) {
        Toasts::showInfo(QStringLiteral("没有可撤销的内容哦~"));
        co_return;
    }
    ModuleEditor::undo();
}
