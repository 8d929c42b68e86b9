/*
 * Builds row keys from dynamic class and id, so volume 5 and chapter 5 differ.
 */
#include "entity/vo/contents_vo.h"

QString ContentsVo::key() const
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(typeid(*this).name())).arg(contentsId());
}
