#include "chapter_item.h"

#include "entity/vo/contents_chapter_vo.h"
#include "tool/theme/themes.h"

#include <QPainter>

#include <algorithm>

void ChapterItem::paint(QPainter &painter, const ContentsItemDelegate::RowArea &area,
    const ContentsChapterVo &chapter, bool guest, bool lifted)
{
    const QRect &rect = area.rect;
    if (chapter.opened && !lifted) {
        painter.fillRect(rect, ContentsItemDelegate::withAlpha(themes::colorPrimary(), 0.15));
    }
    const int indent = chapter.parent ? ContentsItemDelegate::volumeIndent : ContentsItemDelegate::rootIndent;
    const QRect mark(rect.left() + indent, rect.top(), ContentsItemDelegate::markWidth, rect.height());
    std::int64_t change = 0;
    std::int64_t conflict = 0;
    bool known = true;
    if (auto *synced = dynamic_cast<const ContentsChapterWithSyncVo *>(&chapter)) {
        change = synced->change;
        conflict = synced->conflict;
        known = synced->syncKnown;
    }
    switch (ContentsItemDelegate::syncMark(change, conflict, known, guest)) {
    case ContentsItemDelegate::SyncMark::Synced:
        painter.setPen(chapter.opened ? themes::colorPrimary() : themes::colorIconActivate());
        painter.drawText(mark, Qt::AlignCenter, QStringLiteral("✓"));
        break;
    case ContentsItemDelegate::SyncMark::Waiting:
        painter.setPen(themes::colorIconInactivate());
        painter.drawText(mark, Qt::AlignCenter, QStringLiteral("↑"));
        break;
    case ContentsItemDelegate::SyncMark::Conflict:
        painter.setPen(themes::colorWarn());
        painter.drawText(mark, Qt::AlignCenter, QStringLiteral("!"));
        break;
    case ContentsItemDelegate::SyncMark::Unknown:
        break;
    }
    painter.setPen(chapter.opened ? themes::colorPrimary() : themes::colorText());
    const int left = mark.right() + 6;
    const QRect text(left, rect.top(), std::max(0, area.textRight - left), rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        area.metrics.elidedText(chapter.title, Qt::ElideRight, text.width()));
}
