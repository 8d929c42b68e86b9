#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include <optional>

// One point of the pad: its centre, whether it is selected, and its index (0 to 8 row by row from
// the top left; -1 for the pointer position).
struct GesturePoint
{
    qreal x = 0;
    qreal y = 0;
    bool selected = false;
    int index = -1;
};

// What the pattern pad shows: the nine points, the path of selected points in order, the pointer
// position and the colours in use (the error colours while a too-short pattern is shown).
class GestureState
{
public:
    static constexpr qreal dotRadius = 10;
    static constexpr qreal discRadius = 30;
    static constexpr qreal lineWidth = 6;
    static constexpr qreal hitReach = 32;
    static constexpr int shortestPattern = 4;

    GestureState(qreal side, QColor selectedColor, QColor selectedDiscColor);

    qreal side() const { return _side; }
    const QList<GesturePoint> &points() const { return _points; }
    // Indexes into points(), in the order they were selected.
    const QList<int> &path() const { return _path; }
    const GesturePoint &current() const { return _current; }
    QColor selectedColor() const { return _selectedColor; }
    QColor selectedDiscColor() const { return _selectedDiscColor; }
    bool showsError() const { return _saved.has_value(); }

    // Unselects every point, empties the path and puts the normal colours back.
    void clear();
    // The point under a pad position, selected and appended when it was not yet; the position
    // becomes the current one.
    void dragTo(QPointF position);
    // The pattern drawn (empty when nothing was touched); the trailing line ends at the last point.
    QList<int> release();
    // A too-short pattern stays in the error colours until the next clear.
    void showError(QColor error);

private:
    qreal _side;
    QList<GesturePoint> _points;
    QList<int> _path;
    GesturePoint _current;
    QColor _selectedColor;
    QColor _selectedDiscColor;
    struct Colors
    {
        QColor selected;
        QColor disc;
    };
    std::optional<Colors> _saved;
};
