/*
 * Draws one book or group tile with a given QPainter. paintBook and paintGroup fill the area from
 * coverRect, then hand two strings to paintLines, which places them below that same rectangle, so
 * picture and text agree on where the cover ends. Both save the painter first and restore it
 * after, so the caller's settings survive.
 */
#include "book_tile_painter.h"

#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

QRectF BookTilePainter::coverRect(const QRectF &tile)
{
    // A 138 by 243 tile leaves 243 - 12 - 22 - 1 - 24 = 184 for the cover; a tile less than 59
    // high gets a cover of height 0, not a negative one.
    return QRectF(tile.left(), tile.top(), tile.width(),
        qMax<qreal>(0, tile.height() - 12 - nameHeight - 1 - wordsHeight));
}

void BookTilePainter::paintLines(
    QPainter &painter, const QRectF &tile, const QString &name, const QString &second) const
{
    const QRectF cover = coverRect(tile);
    QFont font = themes::subtitle1().font();
    font.setPixelSize(16);
    BookshelfItemDelegate::paintText(painter,
        QRectF(tile.left(), cover.bottom() + 12, tile.width(), nameHeight), name, font, themes::colorText());
    BookshelfItemDelegate::paintText(painter,
        QRectF(tile.left(), cover.bottom() + 12 + nameHeight + 1, tile.width(), wordsHeight), second,
        themes::caption().font(), themes::colorTextDisable());
}

void BookTilePainter::paintBook(QPainter &painter, const QRectF &tile, const BookVo &book) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    _covers->paint(painter, coverRect(tile), book.cover.path, 6);
    QString words = book.words;
    // This label is cut from the text; a text without it stays as it is.
    words.remove(QStringLiteral("书籍字数："));
    paintLines(painter, tile, book.name, words);
    painter.restore();
}

void BookTilePainter::paintGroup(QPainter &painter, const QRectF &tile, const BookshelfGroupVo &group) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintGroupCovers(painter, *_covers, coverRect(tile), group.books, 12);
    paintLines(painter, tile, group.name, QString::number(group.bookCount) + QStringLiteral("本书"));
    painter.restore();
}

void BookTilePainter::paintGroupCovers(
    QPainter &painter, CoverCache &covers, const QRectF &box, const QList<BookVo> &books, qreal heightInset)
{
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    painter.fillPath(frame, themes::colorDivider());
    // In a 138 by 184 box with an inset of 12 a cover is 63 by 86: the columns start at 4 and 71
    // and the rows at 4 and 94, which leaves 4 between them.
    const qreal width = (box.width() - 12) / 2;
    const qreal height = (box.height() - heightInset) / 2;
    const qsizetype shown = qMin<qsizetype>(4, books.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const qreal x = i % 2 == 1 ? box.right() - 4 - width : box.left() + 4;
        const qreal y = i >= 2 ? box.bottom() - 4 - height : box.top() + 4;
        covers.paint(painter, QRectF(x, y, width, height), books[i].cover.path, 4);
    }
}
