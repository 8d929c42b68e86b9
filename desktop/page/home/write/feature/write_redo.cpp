/*
 * Redoes through the module editor when the shortcut's last data allows it, and otherwise only
 * shows a toast.
 */
#include "write_redo.h"

#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteRedo::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!shortcut->lastData.value_or(WriteData {}).canRedo) {
        Toasts::showInfo(QStringLiteral("没有可重做的内容哦~"));
        co_return;
    }
    ModuleEditor::redo();
}
