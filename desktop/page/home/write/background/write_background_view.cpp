/*
 * Hands each paint of the widget to its painter, covering the whole rectangle with square corners.
 */
#include "desktop/page/home/write/background/write_background_view.h"

#include <QPainter>

WriteBackgroundView::WriteBackgroundView(QWidget *parent)
    : QWidget(parent)
    , _painter(this)
{
    setObjectName(QStringLiteral("WriteBackground"));
}

void WriteBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _painter.paint(painter, rect());
}
