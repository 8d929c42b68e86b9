/*
 * Turns a chapter row's millisecond stamp into a date, a display text and a debug line, keeping
 * the first two once made.
 */
#include "entity/vo/contents_chapter_vo.h"

const QDateTime &ContentsChapterSortVo::updateTime() const
{
    // Set `updatedAt` before the first call: a later change does not reach the kept value.
    if (!_updateTime)
        _updateTime = QDateTime::fromMSecsSinceEpoch(updatedAt);
    return *_updateTime;
}

const QString &ContentsChapterSortVo::time() const
{
    if (!_time)
        _time = updateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    return *_time;
}

QString ContentsChapterSortVo::describe(const QString &name) const
{
    return QStringLiteral("%1{id: %2, sort: %3, title: %4, updateTime: %5}")
        .arg(name)
        .arg(id)
        .arg(sort)
        .arg(title, updateTime().toString(Qt::ISODateWithMs));
}
