/*
 * Copies the content alone.
 */
#include "write_copy_content.h"

#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_editor.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteCopyContent::runDirect()
{
    const QString text = ModuleEditor::getContent();
    // The clipboard write is detached, so the toast does not wait for it and a failure does not
    // reach this task.
    detachLogged(ModuleClipboard::setText(text), QStringLiteral("WriteCopyContent"));
    Toasts::showInfo(QStringLiteral("复制成功"));
    co_return;
}
