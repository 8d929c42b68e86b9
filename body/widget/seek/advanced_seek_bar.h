#pragma once

#include "widget/seek/seek_controller.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

enum class SeekBarDragState { start, progress, finish };

// A horizontal slider drawn by itself: a rounded bar, the part up to the value in the progress
// colour and a round thumb with a faint ring. A horizontal drag moves the value and reports the
// percentage while it moves; the end of the drag, or a press released without moving, reports it
// to `seekBarFinished`.
class AdvancedSeekBar : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        qreal thumbSize = 16; // the thumb's diameter is this plus 1
        qreal barHeight = 0; // stroke width of the bar; 0: half the thumb's diameter
        QColor barColor;
        QColor thumbColor;
        QColor progressColor;
    };

    // Without a controller the bar keeps its own, starting at 0.
    AdvancedSeekBar(Style style, SeekController *controller = nullptr,
        std::function<void(int)> onProgress = {}, std::function<void(int)> seekBarFinished = {},
        QWidget *parent = nullptr);

    // New look and callbacks; the controller stays the one the bar was made with.
    void setStyle(const Style &style);
    void setCallbacks(std::function<void(int)> onProgress, std::function<void(int)> seekBarFinished);

    SeekController *controller() const { return _controller; }
    SeekBarDragState dragState() const { return _dragState; }
    qreal thumbDiameter() const { return _style.thumbSize + 1.0; }
    // The stroke width the bar is drawn with.
    qreal barWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveTo(qreal x, SeekBarDragState state);
    void finish();

    Style _style;
    std::unique_ptr<SeekController> _own;
    SeekController *_controller;
    std::function<void(int)> _onProgress;
    std::function<void(int)> _seekBarFinished;
    SeekBarDragState _dragState = SeekBarDragState::finish;
    bool _pressed = false;
    bool _dragging = false;
    qreal _pressX = 0;
};
