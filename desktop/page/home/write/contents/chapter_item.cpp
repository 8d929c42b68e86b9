/*
 * Paints a chapter row from left to right over the ground the delegate has already laid: the tint
 * of the open chapter, the sync mark, then the title cut to the space left.
 */
#include "chapter_item.h"

#include "entity/vo/contents_chapter_vo.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QPainter>

#include <algorithm>

void ChapterItem::paint(QPainter &painter, const ContentsItemDelegate::RowArea &area,
    const ContentsChapterVo &chapter, bool guest, bool lifted)
{
    const QRect &rect = area.rect;
    // A lifted row keeps the plain ground and shadow the delegate gave it, so it gets no tint.
    if (chapter.opened && !lifted) {
        painter.fillRect(rect, ContentsItemDelegate::withAlpha(themes::colorPrimary(), 0.15));
    }
    const int indent = chapter.parent ? ContentsItemDelegate::volumeIndent : ContentsItemDelegate::rootIndent;
    const QRect mark(rect.left() + indent, rect.top(), ContentsItemDelegate::markWidth, rect.height());
    // These defaults stand for a chapter that carries no sync data, and syncMark turns them into
    // Synced.
    std::int64_t change = 0;
    std::int64_t conflict = 0;
    bool known = true;
    if (auto *synced = dynamic_cast<const ContentsChapterWithSyncVo *>(&chapter)) {
        change = synced->change;
        conflict = synced->conflict;
        known = synced->syncKnown;
    }
    // QRect::center() gives a pixel's index, and the added half moves to that pixel's middle:
    // index 10 puts the glyph from 4.5 to 16.5.
    const QRectF glyph(mark.center().x() - markGlyph / 2.0 + 0.5, mark.center().y() - markGlyph / 2.0 + 0.5,
        markGlyph, markGlyph);
    switch (ContentsItemDelegate::syncMark(change, conflict, known, guest)) {
    case ContentsItemDelegate::SyncMark::Synced:
        GlyphIcon::paintGlyph(painter, glyph, Glyphs::check,
            chapter.opened ? themes::colorPrimary() : themes::colorIconActivate());
        break;
    case ContentsItemDelegate::SyncMark::Waiting:
        GlyphIcon::paintGlyph(painter, glyph, Glyphs::waitingUpload, themes::colorIconInactivate());
        break;
    case ContentsItemDelegate::SyncMark::Conflict:
        GlyphIcon::paintGlyph(painter, glyph, Glyphs::conflict, themes::colorWarn());
        break;
    // Nothing is drawn, but the title still starts after the mark's column, so titles stay
    // aligned.
    case ContentsItemDelegate::SyncMark::Unknown:
        break;
    }
    painter.setPen(chapter.opened ? themes::colorPrimary() : themes::colorText());
    const int left = mark.right() + 6;
    // A narrow panel could make the width negative; it stops at 0.
    const QRect text(left, rect.top(), std::max(0, area.textRight - left), rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        area.metrics.elidedText(chapter.title, Qt::ElideRight, text.width()));
}
