#pragma once

#include "contents_item_delegate.h"

class ContentsChapterVo;

// A chapter row of the contents tree: the fill of the chapter in the editor, its sync mark and its title.
class ChapterItem
{
public:
    // The side of the sync mark's glyph.
    static constexpr int markGlyph = 12;

    static void paint(QPainter &painter, const ContentsItemDelegate::RowArea &area,
        const ContentsChapterVo &chapter, bool guest, bool lifted);
};
