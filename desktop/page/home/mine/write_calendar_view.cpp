/*
 * Paints one month as a grid of seven columns under a row of weekday names, directly from a list
 * of cells and without child widgets. setCells stores the list and schedules a repaint; paintEvent
 * then works out column and row from a cell's position in the list, so the order of the list is
 * the layout. The height follows the number of weeks begun, while the width is whatever the parent
 * gives.
 */
#include "desktop/page/home/mine/write_calendar_view.h"

#include "desktop/page/home/mine/vm/write_data_page_vm.h"
#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor calendarFaded(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

WriteCalendarView::WriteCalendarView(QWidget *parent)
    : QWidget(parent)
{
    // Fixed vertically, so a layout gives the exact height of sizeHint and the weeks are neither
    // stretched nor squeezed.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WriteCalendarView::setCells(QList<WriteCalendarCell> cells)
{
    // An equal list stops here, so refreshing the page with unchanged days costs no repaint.
    if (cells == _cells)
        return;
    const int before = rows();
    _cells = std::move(cells);
    // The height hint depends only on the number of weeks: going from 5 to 6 raises it from 306 to
    // 362, and the layout has to be told.
    if (rows() != before)
        updateGeometry();
    update();
}

QSize WriteCalendarView::sizeHint() const
{
    return QSize(7 * 48, weekdayHeight + 8 + rows() * (rowHeight + 4));
}

QSize WriteCalendarView::minimumSizeHint() const
{
    return QSize(7 * 36, sizeHint().height());
}

void WriteCalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal column = width() / 7.0;
    QFont weekdayFont = font();
    weekdayFont.setPointSizeF(12);
    painter.setFont(weekdayFont);
    painter.setPen(themes::colorTextDisable());
    for (int day = 1; day <= 7; ++day) {
        painter.drawText(QRectF((day - 1) * column, 0, column, weekdayHeight), Qt::AlignCenter,
            WriteDataPageVm::toChinese(day));
    }
    const qreal rowSpan = rowHeight + 4;
    QFont numberFont = font();
    numberFont.setPointSizeF(12);
    QFont wordsFont = font();
    wordsFont.setPointSizeF(12);
    const QColor text = themes::colorText();
    for (int i = 0; i < _cells.size(); ++i) {
        const WriteCalendarCell &cell = _cells[i];
        const qreal left = (i % 7) * column;
        // Cell 9 falls in column 2 of week 1, whose top is 18 + 8 + 56 = 82.
        const qreal top = weekdayHeight + 8 + (i / 7) * rowSpan;
        QRectF box(left + 2, top + 4, column - 4, rowHeight);
        // The box of today is 2 pixels wider and 6 pixels lower in height than the others.
        if (cell.today)
            box = QRectF(left + 1, top + 4, column - 2, 46);
        QColor fill = Qt::transparent;
        if (cell.mark == WriteCalendarCell::Mark::written)
            fill = calendarFaded(themes::colorPrimary(), 0.1);
        else if (cell.mark == WriteCalendarCell::Mark::idle)
            fill = calendarFaded(themes::colorError(), 0.1);
        // Marks other than written and idle leave the fill transparent, so no box is drawn for
        // them.
        if (fill.alpha() > 0) {
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            painter.fillPath(path, fill);
        }
        QColor numberColor = text;
        if (cell.mark == WriteCalendarCell::Mark::outside)
            numberColor = themes::colorTextDisable();
        else if (cell.mark == WriteCalendarCell::Mark::future)
            numberColor = calendarFaded(text, 0.3);
        painter.setFont(numberFont);
        painter.setPen(numberColor);
        painter.drawText(
            QRectF(box.left(), box.top() + 4, box.width(), 20), Qt::AlignHCenter | Qt::AlignTop, cell.number);
        if (!cell.words.isEmpty()) {
            painter.setFont(wordsFont);
            painter.setPen(cell.mark == WriteCalendarCell::Mark::outside ? themes::colorTextDisable() : text);
            // At the bottom of the cell, 8 pixels above its edge.
            painter.drawText(
                QRectF(left, top, column, rowSpan - 8), Qt::AlignHCenter | Qt::AlignBottom, cell.words);
        }
    }
}
