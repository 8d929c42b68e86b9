#pragma once

#include <QListView>
#include <QPoint>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

class QTimer;

// The list of the contents tree: rows of 40 px, 200 px of space after the last row, hover tracking,
// and dragging a row after a 500 ms press. Each step of a drag asks `moveRow` whether the lifted row
// may take the place of the row under the pointer; the list reports the end of a drag that moved.
class ContentsListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int pressToLiftMs = 500;
    static constexpr int footSpace = 200;

    // Where a click landed in a row.
    enum class Area { Body, AddButton, MenuButton };

    explicit ContentsListView(QWidget *parent = nullptr);

    // One step of a drag (from, to); true when the row moved. `canLift` tells whether a row can be lifted.
    std::function<bool(int from, int to)> moveRow;
    std::function<bool(int row)> canLift;

    int hoveredRow() const { return _hovered; }
    int liftedRow() const { return _lifted; }
    // The row whose menu is open keeps its buttons.
    void setMenuRow(int row);
    int menuRow() const { return _menuRow; }
    // Brings a row into view. A row placed without animation stays in view while the list is laid
    // out and resized, until the author scrolls or clicks.
    void scrollToRow(int row, bool animated);
    // New rows are laid out at once, so the next frame shows them (the list would wait a turn).
    void reset() override;
    // The first and last rows on screen.
    std::pair<int, int> visibleRows() const;

    // Moves the lifted row toward `target` step by step, as a drag over that row does.
    void dragTo(int target);

signals:
    void rowClicked(int row, ContentsListView::Area area, QPoint globalPos);
    void dragFinished();
    void visibleRowsChanged(int first, int last);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    Area areaAt(int row, QPoint pos) const;
    void lift();
    void reportVisible();
    // The scroll position that centres the row, within the range.
    int centredOn(int row) const;

    QTimer *_pressTimer;
    int _pressedRow = -1;
    QPoint _pressPos;
    int _lifted = -1;
    bool _moved = false;
    int _hovered = -1;
    int _menuRow = -1;
    std::pair<int, int> _lastVisible {-1, -1};
    std::optional<int> _placedRow;
    // Set while a drag moves the lifted row step by step.
    bool _dragging = false;
};
