/*
 * Copies title and content as one text.
 */
#include "write_copy_article.h"

#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_editor.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteCopyArticle::runDirect()
{
    // The line end is added even when a part is empty, so an empty title gives text starting with
    // a line end.
    const QString text = ModuleEditor::getTitle() + QLatin1Char('\n') + ModuleEditor::getContent();
    detachLogged(ModuleClipboard::setText(text), QStringLiteral("WriteCopyArticle"));
    Toasts::showInfo(QStringLiteral("复制成功"));
    co_return;
}
