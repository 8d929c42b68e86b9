#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QWidget>

#include <functional>

// A 22-high slider over a 16-high rounded track (a gradient of colours, or a painter), with a round
// thumb. Only a drag changes the value: value = x / width * max, cut to 0..max.
class SliderPicker : public QWidget
{
    Q_OBJECT

public:
    using TrackPainter = std::function<void(QPainter &, const QRectF &)>;

    SliderPicker(double max, QList<QColor> trackColors, std::function<void(double)> onChanged,
        QWidget *parent = nullptr);
    SliderPicker(double max, TrackPainter trackPainter, std::function<void(double)> onChanged,
        QWidget *parent = nullptr);

    void setValue(double value);
    double value() const { return _value; }
    double max() const { return _max; }
    QRectF trackRect() const;
    QPointF thumbCentre() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double _max;
    double _value = 0;
    QList<QColor> _colors;
    TrackPainter _painter;
    std::function<void(double)> _onChanged;
};
