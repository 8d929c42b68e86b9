/*
 * Copies the title alone.
 */
#include "write_copy_title.h"

#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_editor.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteCopyTitle::runDirect()
{
    const QString text = ModuleEditor::getTitle();
    // The text is read beforehand, so a failure to get the title ends the feature before clipboard
    // or toast is touched.
    detachLogged(ModuleClipboard::setText(text), QStringLiteral("WriteCopyTitle"));
    Toasts::showInfo(QStringLiteral("复制成功"));
    co_return;
}
