#pragma once

#include "desktop/page/home/mine/vm/write_calendar_cell.h"

#include <QList>
#include <QWidget>

// The statistics calendar: a row of weekdays (Monday first) and the weeks of one month, each day a
// box marked by its words (primary colour when written, error colour when not, none for days to
// come), the day's number ("今" for today) at its top and its words at its bottom. Days of the
// neighbouring months keep grey numbers. Taps do nothing.
class WriteCalendarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int weekdayHeight = 18;
    static constexpr int rowHeight = 52;

    explicit WriteCalendarView(QWidget *parent = nullptr);

    void setCells(QList<WriteCalendarCell> cells);
    const QList<WriteCalendarCell> &cells() const { return _cells; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int rows() const { return int((_cells.size() + 6) / 7); }

    QList<WriteCalendarCell> _cells;
};
