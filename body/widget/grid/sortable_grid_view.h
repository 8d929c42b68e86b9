#pragma once

#include "widget/grid/main_grid_view.h"

#include <QList>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

// The sorting grid without its item type: tiles at most 138 wide, 43 apart vertically and 40
// horizontally, 40 of padding. While a cell is dragged the list shows the order it would get, the
// target cell dimmed to 60 %; dropping commits that order. The caller reads the new order from its
// own list, which the grid reorders in place.
class SortableGridBase : public QWidget
{
    Q_OBJECT

public:
    using CellPainter = MainGridView::CellPainter;

    static constexpr double maxCellWidth = 138;
    static constexpr double rowSpacing = 43;
    static constexpr double columnSpacing = 40;
    static constexpr qreal hoverOpacity = 0.6;

    MainGridView *grid() const { return _grid; }
    std::optional<int> hoverIndex() const { return _hover; }
    // The size measured for the first cell laid out, kept from then on.
    std::optional<QSizeF> cellSize() const { return _cellSize; }

protected:
    SortableGridBase(
        int count, CellPainter itemBuilder, CellPainter feedbackBuilder, double aspectRatio, QWidget *parent);

    // The list as it was saved; the item at `from` moved to `to`; the list saved as it is.
    virtual void resetToSaved() = 0;
    virtual void moveItem(int from, int to) = 0;
    virtual void saveOrder() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool preview(int from, int to);
    void commit(int from, int to);
    void paintCell(QPainter &painter, const QRectF &cell, int index);

    CellPainter _itemBuilder;
    CellPainter _feedbackBuilder;
    MainGridView *_grid;
    std::optional<int> _hover;
    std::optional<QSizeF> _cellSize;
};

// The sorting grid over the caller's list of T. Items are moved by position, so equal items are fine.
template<typename T> class SortableGridView : public SortableGridBase
{
public:
    SortableGridView(QList<T> &list, CellPainter itemBuilder, CellPainter feedbackBuilder, double aspectRatio,
        QWidget *parent = nullptr)
        : SortableGridBase(
            int(list.size()), std::move(itemBuilder), std::move(feedbackBuilder), aspectRatio, parent)
        , _list(list)
        , _saved(list)
    { }

    const QList<T> &savedOrder() const { return _saved; }

protected:
    void resetToSaved() override { _list = _saved; }
    void moveItem(int from, int to) override
    {
        if (from >= 0 && to >= 0 && from < _list.size() && to < _list.size())
            _list.move(from, to);
    }
    void saveOrder() override { _saved = _list; }

private:
    QList<T> &_list;
    QList<T> _saved;
};
