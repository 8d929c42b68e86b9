/*
 * Paints one shelf tile per model row: it asks the model for the row's kind and hands the tile
 * rectangle to the paint hook that a subclass supplies. One tile size serves both as the size hint
 * and as the painted area, so layout and drawing agree. Covers are drawn through a cache the
 * delegate is given and does not own.
 */
#include "bookshelf_item_delegate.h"

#include "desktop/page/home/bookshelf/book_tile_painter.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "tool/theme/themes.h"

#include <QFontMetricsF>
#include <QPainter>

BookshelfItemDelegate::BookshelfItemDelegate(CoverCache *covers, QObject *parent)
    : QStyledItemDelegate(parent)
    , _covers(covers)
{ }

QSize BookshelfItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return _tile.toSize();
}

void BookshelfItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const BookshelfItemModel *>(index.model());
    if (!model)
        return;
    // The tile takes only its origin from the option; its size is the delegate's own, so a larger
    // cell does not stretch the drawing.
    const QRectF tile(option.rect.topLeft(), _tile);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (model->kind(index.row())) {
    case BookshelfItemModel::Kind::book:
        paintBook(*painter, tile, *model, index.row());
        break;
    case BookshelfItemModel::Kind::group:
        paintGroup(*painter, tile, *model, index.row());
        break;
    case BookshelfItemModel::Kind::create:
        paintCreate(*painter, tile);
        break;
    case BookshelfItemModel::Kind::blank:
        break;
    }
    // Where the keyboard is, once it moved there.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)
        && model->kind(index.row()) != BookshelfItemModel::Kind::blank) {
        // A pen 2 wide is centred on its path, so the inset of 1 keeps the whole ring within the
        // tile.
        painter->setPen(QPen(themes::colorPrimary(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), 8, 8);
    }
    painter->restore();
}

void BookshelfItemDelegate::paintCover(
    QPainter &painter, const QRectF &box, const QString &file, qreal radius) const
{
    _covers->paint(painter, box, file, radius);
}

void BookshelfItemDelegate::paintGroupCovers(QPainter &painter, const QRectF &box,
    const BookshelfItemModel &model, int row, qreal coverHeightInset) const
{
    const auto *group = model.group(row);
    // A row without a group gives a null pointer here and is drawn with an empty book list.
    BookTilePainter::paintGroupCovers(
        painter, *_covers, box, group ? group->books : QList<BookVo> {}, coverHeightInset);
}

void BookshelfItemDelegate::paintOptions(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorIconInactivate());
    const QPointF centre = box.center();
    // The dots sit at -5, 0 and 5 from the centre with radius 1.6, so the row is 13.2 wide.
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(centre + QPointF(i * 5.0, 0), 1.6, 1.6);
    painter.restore();
}

void BookshelfItemDelegate::paintText(QPainter &painter, const QRectF &box, const QString &text,
    const QFont &font, const QColor &color, Qt::Alignment alignment)
{
    // Font and pen stay changed for the caller, since this helper does not save the painter;
    // within paint() the closing restore undoes them.
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    painter.drawText(
        box, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, box.width()));
}
