#pragma once

#include "module/write/task_manager.h"
#include "util/app_enums.h"

#include <QCoroTask>

// The bookshelf's display mode, kept under "BookDisplay" by the name of a BookDisplay member.
class SettingHelper
{
public:
    static inline const QString bookDisplayKey = QStringLiteral("BookDisplay");

    // The stored mode; a name that is no mode reads as simple (and stays as it is); none stored
    // stores and answers single.
    static BookDisplay getBookDisplayActivated();
    // Reports the bookshelf-mode task, stores the mode's name and answers the mode.
    static QCoro::Task<BookDisplay> activeBookDisplay(BookDisplay mode, TaskManager &tasks = taskManager());
};

// The chosen chapter-name format, kept under "ChapterNameFormat" (1 when none is stored).
inline const QString chapterNameFormatKey = QStringLiteral("ChapterNameFormat");
qint64 hGetChapterNameFormat();
// Reports the chapter-name-format task, then stores the format.
QCoro::Task<> hSetChapterNameFormat(qint64 format, TaskManager &tasks = taskManager());
