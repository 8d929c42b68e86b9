/*
 * Tests the data stored at the icon's last build, not the page's present state, and shows the
 * toast itself, so callers need only stop on false.
 */
#include "chapter_open_check.h"

#include "module/write/shortcut.h"
#include "tool/toast/toasts.h"

bool chapterOpen(const Shortcut &shortcut)
{
    const WriteData data = shortcut.lastData.value_or(WriteData {});
    if (data.chapterParam())
        return true;
    Toasts::showInfo(data.outlineParam() ? QStringLiteral("该功能不适用于大纲编辑")
                                         : QStringLiteral("编辑器未打开章节或大纲"));
    return false;
}
