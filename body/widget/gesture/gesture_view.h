#pragma once

#include "widget/gesture/gesture_state.h"

#include <QWidget>

#include <functional>

class LineView;
class PointView;

// The pattern-lock pad: 3 x 3 points in a square of the given side on which the user draws a
// pattern by dragging across the points. A pattern of four or more points goes to the completion
// callback as the point indexes in order; a shorter one stays on the pad in the error colour until
// the next press. The pattern is handed only to that callback: never logged, stored or shown.
class GestureView : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<void()> onPanDown;
        std::function<void()> onTooShort;
        std::function<void(const QList<int> &)> onComplete;
        QColor selectedDiscColor;
        QColor selectedColor;
        qreal side = 288;
        QColor unselectedColor;
    };

    explicit GestureView(Options options, QWidget *parent = nullptr);
    ~GestureView() override;

    const GestureState &state() const { return _state; }
    // The layer that takes the pointer.
    LineView *lineView() const { return _lines; }
    PointView *pointView() const { return _points; }
    QColor unselectedColor() const { return _options.unselectedColor; }

    QSize sizeHint() const override;

private:
    friend class LineView;
    void panDown();
    void panUpdate(QPointF position);
    void panEnd();

    Options _options;
    GestureState _state;
    PointView *_points;
    LineView *_lines;
};

// The points: a disc behind every selected point, then every dot.
class PointView : public QWidget
{
    Q_OBJECT

public:
    PointView(const GestureView *pad, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const GestureView *_pad;
};

// The path from point to point and on to the pointer; takes press, drag and release.
class LineView : public QWidget
{
    Q_OBJECT

public:
    LineView(GestureView *pad, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GestureView *_pad;
    bool _down = false;
};
