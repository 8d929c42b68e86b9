#include "write_create_chapter.h"

#include "chapter_open_check.h"
#include "module/write/engine/module_chapter.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"

QWidget *WriteCreateChapter::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new ChapterActivityWidget(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteCreateChapter::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!chapterOpen(*shortcut))
        co_return;
    detachLogged(ModuleChapter::switchChapter(ModuleChapter::createId), QStringLiteral("WriteCreateChapter"));
    Toasts::showInfo(QStringLiteral("新建章节成功"));
}
