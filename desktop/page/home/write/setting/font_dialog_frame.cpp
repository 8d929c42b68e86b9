/*
 * Supplies the dialog options and the scrolling body, which comes without a parent and has to be
 * placed by the caller.
 */
#include "font_dialog_frame.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace FontDialogFrame {

DialogOptions options(int width)
{
    return DialogOptions::ofWidth(width);
}

QScrollArea *scrollingBody(int height, int sideMargin, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea;
    scroll->setFixedHeight(height);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(sideMargin, 0, sideMargin, 12);
    (*column)->setSpacing(8);
    // Takes ownership of the content, whose layout has to be set before this call.
    scroll->setWidget(content);
    // The dialog's own panel shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the content's background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace FontDialogFrame
