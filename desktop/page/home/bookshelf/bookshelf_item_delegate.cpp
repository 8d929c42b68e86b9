#include "bookshelf_item_delegate.h"

#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "tool/theme/themes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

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
    painter->restore();
}

void BookshelfItemDelegate::paintCover(
    QPainter &painter, const QRectF &box, const QString &file, qreal radius) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    const QPixmap cover = _covers->cover(file, pixels);
    if (cover.isNull()) {
        painter.fillPath(clip, themes::colorDivider());
        return;
    }
    painter.save();
    painter.setClipPath(clip);
    painter.drawPixmap(box, cover, QRectF(QPointF(0, 0), QSizeF(cover.size())));
    painter.restore();
}

void BookshelfItemDelegate::paintGroupCovers(QPainter &painter, const QRectF &box,
    const BookshelfItemModel &model, int row, qreal coverHeightInset) const
{
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    painter.fillPath(frame, themes::colorDivider());
    const auto *group = model.group(row);
    if (!group)
        return;
    const qreal width = (box.width() - 12) / 2;
    const qreal height = (box.height() - coverHeightInset) / 2;
    const qsizetype shown = qMin<qsizetype>(4, group->books.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const bool right = i % 2 == 1;
        const bool bottom = i >= 2;
        const qreal x = right ? box.right() - 4 - width : box.left() + 4;
        const qreal y = bottom ? box.bottom() - 4 - height : box.top() + 4;
        paintCover(painter, QRectF(x, y, width, height), group->books[i].cover.path, 4);
    }
}

void BookshelfItemDelegate::paintOptions(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorIconInactivate());
    const QPointF centre = box.center();
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(centre + QPointF(i * 5.0, 0), 1.6, 1.6);
    painter.restore();
}

void BookshelfItemDelegate::paintText(QPainter &painter, const QRectF &box, const QString &text,
    const QFont &font, const QColor &color, Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    painter.drawText(
        box, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, box.width()));
}
