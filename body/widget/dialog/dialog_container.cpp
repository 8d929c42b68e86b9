/*
 * Stacks a right-aligned close button, a gap and the given widget in a column of fixed height; the
 * widget takes the height that is left, or a stretch does when there is none.
 */
#include "widget/dialog/dialog_container.h"

#include "widget/button/stable_btn.h"

#include <QVBoxLayout>

DialogContainer::DialogContainer(
    QWidget *child, int height, int gap, Qt::Alignment crossAxisAlignment, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _close = new CloseBtn({}, this);
    column->addWidget(_close, 0, Qt::AlignRight);
    column->addSpacing(gap);
    if (child)
        column->addWidget(child, 1, crossAxisAlignment);
    else
        column->addStretch(1);
}
