/*
 * Reads and writes two display choices in the key-value store. The setters report their task to
 * the task manager before they wait for the write, so the report does not depend on the write
 * succeeding.
 */
#include "module/helper/setting_helper.h"

#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"

BookDisplay SettingHelper::getBookDisplayActivated()
{
    if (!kv().containsKey(bookDisplayKey)) {
        // This getter is no coroutine, so the default is written in the background and answered
        // without waiting for it.
        detachLogged(kv().setString(bookDisplayKey, name(BookDisplay::single)),
            QStringLiteral("SettingHelper.getBookDisplayActivated"));
        return BookDisplay::single;
    }
    return bookDisplayByName(kv().readString(bookDisplayKey, QString())).value_or(BookDisplay::simple);
}

QCoro::Task<BookDisplay> SettingHelper::activeBookDisplay(BookDisplay mode, TaskManager &tasks)
{
    tasks.taskMainTrigger(TaskManager::Task::switchBookshelfModeDesktop);
    const QString text = name(mode);
    co_await kv().setString(bookDisplayKey, text);
    co_return mode;
}

qint64 hGetChapterNameFormat()
{
    return kv().readInt(chapterNameFormatKey, 1);
}

QCoro::Task<> hSetChapterNameFormat(qint64 format, TaskManager &tasks)
{
    tasks.taskMainTrigger(TaskManager::Task::useChapterNameFormat);
    co_await kv().setInt(chapterNameFormatKey, format);
}
