/*
 * Joins a plain widget to the background painter, which calls for repaints itself when the
 * background changes or its picture is decoded.
 */
#pragma once

#include "desktop/page/home/write/background/write_background_painter.h"

#include <QWidget>

// A widget that shows a writing-page background behind its children.
class WriteBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit WriteBackgroundView(QWidget *parent = nullptr);

    void setBackground(const WriteBackground &background) { _painter.setBackground(background); }
    const WriteBackgroundPainter &painter() const { return _painter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WriteBackgroundPainter _painter;
};
