#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

// The saturation/value area of the custom-colour dialog: saturation grows to the right (over white
// to the pure hue), value grows upwards (over transparent to black). A press or drag reports the
// point as (saturation, value), each 0..1.
class PalettePicker : public QWidget
{
    Q_OBJECT

public:
    explicit PalettePicker(std::function<void(QPointF)> onChanged, QWidget *parent = nullptr);

    // x the saturation, y the value; `hue` of the gradient's right end.
    void setPosition(QPointF position, double hue);
    QPointF position() const { return _position; }
    // Where the marker is drawn, in the widget.
    QPointF markerCentre() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void report(QPointF local);

    std::function<void(QPointF)> _onChanged;
    QPointF _position;
    double _hue = 0;
};
