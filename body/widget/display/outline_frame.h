#pragma once

#include <QColor>
#include <QFrame>

// A frame drawn as a one-pixel rounded outline; its children keep their own look. Where a style
// sheet would draw the same, this costs one stroke a paint and nothing when the children are made.
class OutlineFrame : public QFrame
{
public:
    OutlineFrame(const QColor &colour, qreal radius, QWidget *parent = nullptr);

    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _colour;
    qreal _radius;
};
