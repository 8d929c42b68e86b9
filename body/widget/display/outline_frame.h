#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

// A frame drawn as a one-pixel rounded outline; its children keep their own look. Where a style
// sheet would draw the same, this costs one stroke a paint and nothing when the children are made.
class OutlineFrame : public QFrame
{
public:
    // `colour` is asked at each paint, so the outline follows the theme.
    OutlineFrame(std::function<QColor()> colour, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> _colour;
    qreal _radius;
};
