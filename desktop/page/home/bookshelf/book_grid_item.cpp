/*
 * Paints a shelf tile in grid form, as a book, a group or the create tile. The three paint methods
 * take the cover's box from coverRect and hang the name line below it; books and groups also pin a
 * last line and the options icon to the tile's bottom edge. optionsRect and createRect are
 * relative to the tile's own corner, so painting has to translate optionsRect by the tile's top
 * left.
 */
#include "book_grid_item.h"

#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "tool/theme/themes.h"

#include <QPainter>

namespace {

constexpr qreal gridLineHeight = 22;

} // namespace

// The 8 spare units become two gaps of 4, above and below the name line. A tile 243 high gives a
// cover of 191, the name from 195 to 217 and the last line from 221 to 243. A tile too short for
// the text gets height 0 instead of a negative one.
QRectF BookGridItem::coverRect(const QRectF &tile) const
{
    // The cover keeps 3:4 and leaves two text lines below it.
    const qreal height = qMax<qreal>(0, tile.height() - 2 * gridLineHeight - 8);
    return QRectF(tile.left(), tile.top(), tile.width(), height);
}

QRectF BookGridItem::optionsRect() const
{
    const QSizeF tile = tileSize();
    return QRectF(tile.width() - 24, tile.height() - gridLineHeight, 24, gridLineHeight);
}

QString BookGridItem::createName() const
{
    return QStringLiteral("点此创建书籍");
}

QRectF BookGridItem::createRect() const
{
    return QRectF(QPointF(0, 0), tileSize());
}

void BookGridItem::paintBook(
    QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const
{
    const auto *book = model.book(row);
    const QRectF cover = coverRect(tile);
    paintCover(painter, cover, book->cover.path, 6);
    const QRectF name(tile.left(), cover.bottom() + 4, tile.width(), gridLineHeight);
    paintText(painter, name, book->name, themes::subtitle1().font(), themes::colorText());
    QString words = book->words;
    words.remove(QStringLiteral("书籍字数："));
    // Ends 24 short of the right edge, the width optionsRect takes, so the text stays clear of the
    // icon.
    const QRectF last(tile.left(), tile.bottom() - gridLineHeight, tile.width() - 24, gridLineHeight);
    paintText(painter, last, words, themes::caption().font(), themes::colorTextDisable());
    paintOptions(painter, optionsRect().translated(tile.topLeft()));
}

void BookGridItem::paintGroup(
    QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const
{
    const auto *group = model.group(row);
    const QRectF box = coverRect(tile);
    paintGroupCovers(painter, box, model, row, 12);
    const QRectF name(tile.left(), box.bottom() + 4, tile.width(), gridLineHeight);
    paintText(painter, name, group->name, themes::subtitle1().font(), themes::colorText());
    const QRectF last(tile.left(), tile.bottom() - gridLineHeight, tile.width() - 24, gridLineHeight);
    paintText(painter, last, QString::number(group->bookCount) + QStringLiteral("本"),
        themes::caption().font(), themes::colorTextDisable());
    paintOptions(painter, optionsRect().translated(tile.topLeft()));
}

void BookGridItem::paintCreate(QPainter &painter, const QRectF &tile) const
{
    const QRectF cover = coverRect(tile);
    paintCover(painter, cover, QString(), 6);
    // The veil is optional. It repeats the cover's corner radius of 6, and save and restore keep
    // its pen and brush from reaching the name drawn next.
    if (const auto veil = themes::imageVeil()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(*veil);
        painter.drawRoundedRect(cover, 6, 6);
        painter.restore();
    }
    const QRectF name(tile.left(), cover.bottom() + 4, tile.width(), gridLineHeight);
    paintText(painter, name, createName(), themes::subtitle1().font(), themes::colorText());
}
