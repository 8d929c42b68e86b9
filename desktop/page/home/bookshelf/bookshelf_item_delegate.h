#pragma once

#include <QStyledItemDelegate>

class BookshelfItemModel;
class CoverCache;

// Draws the shelf items of one display form: books, groups with up to four covers, the create item
// and the empty tile after the last item. Tiles are painted, not widgets, so a long shelf stays
// quick; the hit areas (options icon, create button) are answered for the view's clicks.
class BookshelfItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    BookshelfItemDelegate(CoverCache *covers, QObject *parent = nullptr);

    void setTileSize(QSizeF size) { _tile = size; }
    QSizeF tileSize() const { return _tile; }

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static void paintOptions(QPainter &painter, const QRectF &box);
    // One line, cut with an ellipsis.
    static void paintText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
        const QColor &color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    // Where the options icon of a tile lies (relative to the tile).
    virtual QRectF optionsRect() const = 0;
    // Where a tap makes a new book (relative to the tile).
    virtual QRectF createRect() const = 0;
    // The text the create item shows where a tap makes a new book.
    virtual QString createName() const = 0;

protected:
    virtual void paintBook(
        QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const = 0;
    virtual void paintGroup(
        QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const = 0;
    virtual void paintCreate(QPainter &painter, const QRectF &tile) const = 0;

    void paintCover(QPainter &painter, const QRectF &box, const QString &file, qreal radius) const;
    // The group's covers in the box: top left, top right, bottom left, bottom right.
    void paintGroupCovers(QPainter &painter, const QRectF &box, const BookshelfItemModel &model, int row,
        qreal coverHeightInset) const;

private:
    CoverCache *_covers;
    QSizeF _tile;
};
