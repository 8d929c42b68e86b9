#pragma once

#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"

// The cards of the list form: the cover at the left and the book's name, word total, last edit and
// last writing beside it, "继续码字" at the bottom right; a group card shows its covers, its name and
// its book count and "查看分组"; the create card has its "创建书籍" button.
class BookListItem : public BookshelfItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal minCardWidth = 364;
    static constexpr qreal cardHeight = 216;
    static constexpr qreal spacing = 20;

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
    static void paintCard(QPainter &painter, const QRectF &tile);
    static void paintLabel(QPainter &painter, const QRectF &box, const QString &text, bool filled);
    QRectF labelRect() const;
};
