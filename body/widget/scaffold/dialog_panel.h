#pragma once

#include <QWidget>

// The panel a window-sized dialog page draws its content on: dialogDecoration's background, corners and
// shadow over its whole rectangle.
class DialogPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
