/*
 * Turns chart bars into axis labels and into text that shows their fields.
 */
#include "desktop/page/home/mine/vm/chart_data.h"

#include "desktop/page/home/mine/vm/write_data_page_vm.h"

QString ChartData::currentWeek() const
{
    // Qt numbers weekdays from Monday as 1 to Sunday as 7, so toChinese receives 1 to 7.
    if (isWeekBar)
        return WriteDataPageVm::toChinese(x.date().dayOfWeek());
    return QString::number(x.date().day());
}

QString ChartData::toString() const
{
    return QStringLiteral("ChartData{x: ") + x.toString(Qt::ISODate) + QStringLiteral(", y: ")
        + QString::number(y) + QLatin1Char('}');
}

QString TimePeriodChartData::toString() const
{
    return QStringLiteral("TimePeriodChartData{x: ") + x + QStringLiteral(", y: ") + QString::number(y)
        + QLatin1Char('}');
}
