/*
 * Tracks a pattern drawn over a three-by-three grid. dragTo collects points into the path, release
 * hands it out without emptying it, and clear must run before a new pattern starts.
 */
#include "widget/gesture/gesture_state.h"

GestureState::GestureState(qreal side, QColor selectedColor, QColor selectedDiscColor)
    : _side(side)
    , _selectedColor(selectedColor)
    , _selectedDiscColor(selectedDiscColor)
{
    for (int i = 0; i < 9; ++i) {
        const int column = i % 3;
        const int row = i / 3;
        // With a side of 300 the centres lie at 50, 150 and 250; index 5 is column 2, row 1, at
        // (250, 150).
        _points.append({(2 * column + 1) * side / 6, (2 * row + 1) * side / 6, false, i});
    }
}

void GestureState::clear()
{
    for (auto &point : _points)
        point.selected = false;
    _path.clear();
    if (_saved) {
        _selectedColor = _saved->selected;
        _selectedDiscColor = _saved->disc;
        _saved.reset();
    }
}

void GestureState::dragTo(QPointF position)
{
    // Each axis is tested alone, so the target is a square reaching 32 each way, not a circle.
    // Where targets overlap, the lower column or row wins.
    auto first = [](qreal value, auto centre) {
        for (int i = 0; i < 3; ++i) {
            if (qAbs(centre(i) - value) <= hitReach)
                return i;
        }
        return -1;
    };
    const int column = first(position.x(), [this](int c) { return (2 * c + 1) * _side / 6; });
    const int row = first(position.y(), [this](int r) { return (2 * r + 1) * _side / 6; });
    if (column >= 0 && row >= 0) {
        const int index = 3 * row + column;
        if (!_points[index].selected) {
            _points[index].selected = true;
            _path.append(index);
        }
    }
    _current = {position.x(), position.y(), false, -1};
}

QList<int> GestureState::release()
{
    if (_path.isEmpty())
        return {};
    const GesturePoint &last = _points.at(_path.last());
    _current = {last.x, last.y, false, -1};
    return _path;
}

void GestureState::showError(QColor error)
{
    // Saved once only: a second error before clear would otherwise store the error colours as the
    // normal ones.
    if (!_saved)
        _saved = Colors {_selectedColor, _selectedDiscColor};
    _selectedColor = error;
    QColor disc = error;
    disc.setAlpha(25);
    _selectedDiscColor = disc;
}
