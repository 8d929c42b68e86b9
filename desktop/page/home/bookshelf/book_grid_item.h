#pragma once

#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"

// The tiles of the grid form: a cover with the name under it and a row of the word total and the
// options icon; a group shows its covers two by two and its book count.
class BookGridItem : public BookshelfItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal maxTileWidth = 138;
    static constexpr qreal tileHeight = 243;
    static constexpr qreal columnSpacing = 60;
    static constexpr qreal rowSpacing = 40;

    using BookshelfItemDelegate::BookshelfItemDelegate;

    QRectF optionsRect() const override;
    QRectF createRect() const override;
    QString createName() const override;

protected:
    void paintBook(
        QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const override;
    void paintGroup(
        QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const override;
    void paintCreate(QPainter &painter, const QRectF &tile) const override;

private:
    QRectF coverRect(const QRectF &tile) const;
};
