#pragma once

#include "contents_item_delegate.h"

class ContentsVolumeSortVo;

// A volume row of the contents tree: its open or closed mark and its name.
class VolumeItem
{
public:
    static void paint(
        QPainter &painter, const ContentsItemDelegate::RowArea &area, const ContentsVolumeSortVo &volume);
};
