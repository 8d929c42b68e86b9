#pragma once

#include "widget/scaffold/grid_layout_rule.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

// A grid whose cells the user reorders by dragging them with the mouse. Cells are painted, not
// widgets, so a grid of thousands stays quick. Every cell is a drag source whose payload is its index
// and a drop target: when a dragged cell enters another, `willAccept` (dragged, target) is asked;
// dropping it on a cell that accepted calls `onReorder` (dragged, target). While a drag runs, a band
// 20 high at the top and at the bottom scrolls the grid by one viewport height when the dragged cell
// enters it. The cell under the pointer follows it as `feedback` paints it, held where it was
// grabbed.
class MainGridView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    using CellPainter = std::function<void(QPainter &painter, const QRectF &cell, int index)>;
    using WillAccept = std::function<bool(int dragged, int target)>;
    using Reorder = std::function<void(int dragged, int target)>;

    static constexpr int padding = 40;
    static constexpr int bandHeight = 20;
    static constexpr int scrollMs = 500;

    struct Options
    {
        SliverGridDelegateWithMaxCrossAxisExtent layout;
        int itemCount = 0;
        CellPainter itemBuilder;
        CellPainter feedbackBuilder;
        WillAccept willAccept;
        Reorder onReorder;
    };

    explicit MainGridView(Options options, QWidget *parent = nullptr);
    ~MainGridView() override;

    void setItemCount(int count);
    int itemCount() const { return _options.itemCount; }
    // The tile layout at the current width.
    const GridTileLayout &tileLayout() const { return _tiles; }
    // Where a cell lies in the viewport.
    QRectF cellRect(int index) const;
    // The cell under a viewport position, or -1.
    int indexAt(QPointF position) const;
    bool isDragging() const { return _dragging; }
    std::optional<int> draggedIndex() const { return _dragged; }
    // The height available to the grid at its last layout.
    int gridViewHeight() const { return _gridViewHeight; }
    // The follower shown under the pointer during a drag.
    QWidget *feedbackView() const;
    // Scroll one viewport height up or down over 500 ms; both stop at the ends.
    void moveUp();
    void moveDown();
    // Repaint after the caller changed what the cells show.
    void refresh();

signals:
    void dragStarted(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    enum class Zone { none, top, bottom, cell };
    void relayout();
    void startDrag(QPointF position);
    void dragMove(QPointF position);
    void endDrag(QPointF position);
    void scrollBy(int delta);
    Zone zoneAt(QPointF position, int *cell) const;

    Options _options;
    GridTileLayout _tiles;
    int _gridViewHeight = 0;
    bool _dragging = false;
    std::optional<int> _pressed;
    QPointF _pressAt;
    QPointF _grabOffset;
    std::optional<int> _dragged;
    // Where the dragged cell is now, and whether that cell accepted it.
    Zone _zone = Zone::none;
    int _targetCell = -1;
    bool _targetAccepted = false;
    QLabel *_feedback = nullptr;
    QPointer<QVariantAnimation> _scroll;
};

// The drag-and-drop grid as the pages name it.
class DragAndDropGridView : public MainGridView
{
    Q_OBJECT

public:
    using MainGridView::MainGridView;
};
