/*
 * Starts the switch to createId as a detached, logged task, so the click completes without waiting
 * for the new chapter.
 */
#include "write_create_chapter.h"

#include "module/write/engine/module_chapter.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WriteCreateChapter::run()
{
    detachLogged(ModuleChapter::switchChapter(ModuleChapter::createId), QStringLiteral("WriteCreateChapter"));
    Toasts::showInfo(QStringLiteral("新建章节成功"));
    co_return;
}
