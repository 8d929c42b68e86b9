#include "desktop/page/home/mine/write_bar_chart.h"

#include "tool/theme/themes.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLinearGradient>

#include <cmath>

namespace {

// A label the axis skips: each must differ from the others, and none may show.
QString hiddenLabel(int index)
{
    return QString(index + 1, QChar(0x200B));
}

} // namespace

WriteBarChart::WriteBarChart(QWidget *parent)
    : QChartView(parent)
{
    setFixedHeight(chartHeight);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    QChart *made = chart();
    made->setBackgroundVisible(false);
    made->setPlotAreaBackgroundVisible(false);
    made->legend()->hide();
    made->setMargins(QMargins(0, 4, 4, 0));
    made->layout()->setContentsMargins(0, 0, 0, 0);
}

std::pair<double, double> WriteBarChart::axisOf(int top)
{
    const double interval = std::ceil(double(top) / 2);
    return {2 * interval, interval};
}

QString WriteBarChart::labelOf(const QString &pattern, double value)
{
    return QString(pattern).replace(QStringLiteral("{value}"), QString::number(value));
}

void WriteBarChart::setBars(const Bars &bars)
{
    if (_drawn && bars == _bars)
        return;
    _bars = bars;
    _drawn = true;
    redraw();
}

QStringList WriteBarChart::shownLabels() const
{
    QStringList shown;
    const int interval = qMax(1, _bars.labelInterval);
    for (int i = 0; i < _bars.labels.size(); ++i)
        shown << (i % interval == 0 ? _bars.labels[i] : QString());
    return shown;
}

QStringList WriteBarChart::axisLabels() const
{
    if (_bars.labelPattern.isEmpty())
        return {};
    QStringList labels;
    for (double value = 0; value <= _bars.axisMax + 1e-9; value += _bars.axisInterval) {
        labels << labelOf(_bars.labelPattern, value);
        if (_bars.axisInterval <= 0)
            break;
    }
    return labels;
}

void WriteBarChart::redraw()
{
    ++_redraws;
    QChart *target = chart();
    target->removeAllSeries();
    for (QAbstractAxis *axis : target->axes()) {
        target->removeAxis(axis);
        axis->deleteLater();
    }

    auto *set = new QBarSet(QString());
    for (double value : _bars.values)
        *set << value;
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    for (const auto &[at, color] : _bars.gradient)
        gradient.setColorAt(at, color);
    set->setBrush(gradient);
    set->setPen(Qt::NoPen);
    connect(set, &QBarSet::clicked, this,
        [this](int index) { emit barTapped(index, mapFromGlobal(QCursor::pos())); });
    auto *series = new QBarSeries;
    series->setBarWidth(0.5);
    series->append(set);
    target->addSeries(series);

    auto *categories = new QBarCategoryAxis;
    const QStringList shown = shownLabels();
    QStringList names;
    for (int i = 0; i < shown.size(); ++i)
        names << (shown[i].isEmpty() ? hiddenLabel(i) : shown[i]);
    categories->append(names);
    target->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    // The value axis draws its labels from our pattern at 0, one step and two steps.
    auto *values = new QCategoryAxis;
    values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    values->setMin(0);
    values->setMax(_bars.axisMax);
    values->setStartValue(0);
    const QStringList labels = axisLabels();
    if (labels.isEmpty()) {
        values->append(hiddenLabel(0), _bars.axisInterval);
        values->append(hiddenLabel(1), _bars.axisMax);
        values->setLabelsVisible(false);
    } else {
        for (int i = 1; i < labels.size(); ++i)
            values->append(labels[i], _bars.axisInterval * i);
    }
    target->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    styleAxes();
}

void WriteBarChart::styleAxes()
{
    QFont small = font();
    small.setPointSizeF(8);
    for (QAbstractAxis *axis : chart()->axes()) {
        axis->setLabelsFont(small);
        axis->setLabelsColor(themes::colorTextDisable());
        QPen line(themes::colorDivider());
        line.setWidth(1);
        axis->setLinePen(line);
        if (axis->orientation() == Qt::Horizontal) {
            axis->setGridLineVisible(false);
        } else {
            axis->setLineVisible(false);
            QPen grid(themes::colorDivider());
            grid.setDashPattern({5, 5});
            axis->setGridLinePen(grid);
        }
    }
}
