#pragma once

#include "entity/vo/bookshelf_vo.h"

#include <QRectF>

class CoverCache;
class QPainter;

// The tiles of the sort and batch pages: a book's cover, name and word total, or a group's panel of
// up to four covers, name and book count.
class BookTilePainter
{
public:
    static constexpr qreal nameHeight = 22;
    static constexpr qreal wordsHeight = 24;

    explicit BookTilePainter(CoverCache *covers)
        : _covers(covers)
    { }

    // The cover's place in a tile: the tile less the text lines below it.
    static QRectF coverRect(const QRectF &tile);
    void paintBook(QPainter &painter, const QRectF &tile, const BookVo &book) const;
    void paintGroup(QPainter &painter, const QRectF &tile, const BookshelfGroupVo &group) const;
    // A group's panel: its first four covers top left, top right, bottom left, bottom right, each
    // (width - 12) / 2 wide and (height - inset) / 2 high, 4 from the panel's outer edges.
    static void paintGroupCovers(QPainter &painter, CoverCache &covers, const QRectF &box,
        const QList<BookVo> &books, qreal heightInset);

private:
    void paintLines(QPainter &painter, const QRectF &tile, const QString &name, const QString &second) const;

    CoverCache *_covers;
};
