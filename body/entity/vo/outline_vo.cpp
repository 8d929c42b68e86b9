/*
 * Names outline types and cuts list previews.
 */
#include "entity/vo/outline_vo.h"

QString OutlineVo::typeName(std::int64_t type)
{
    switch (type) {
    case 0:
        return QStringLiteral("其它大纲");
    case 1:
        return QStringLiteral("书籍概要");
    case 2:
        return QStringLiteral("情节大纲");
    case 3:
        return QStringLiteral("人物大纲");
    default:
        return QStringLiteral("未知大纲");
    }
}

QString OldOutlineVo::previewOf(const QString &content)
{
    qsizetype start = 0;
    while (start < content.size() && content.at(start).isSpace())
        ++start;
    // After two leading line breaks `start` is 2 and characters 2 to 121 are kept; a blank text
    // gives an empty preview.
    return content.mid(start, 120);
}
