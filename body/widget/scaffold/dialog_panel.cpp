/*
 * Paints the dialog decoration with the theme background behind the panel's child widgets.
 */
#include "widget/scaffold/dialog_panel.h"

#include "widget/scaffold/box_decoration.h"

#include <QPainter>

void DialogPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dialogDecoration(std::nullopt, 6).paint(painter, QRectF(rect()));
}
