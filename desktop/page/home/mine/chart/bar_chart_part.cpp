#include "bar_chart_plot.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLinearGradient>

namespace {

class ChartsBarPlot : public BarChartPlot
{
public:
    ChartsBarPlot(QWidget *parent, std::function<void(int)> tapped)
        : _view(new QChartView(parent))
        , _tapped(std::move(tapped))
    {
        _view->setRenderHint(QPainter::Antialiasing);
        _view->setFrameShape(QFrame::NoFrame);
        _view->setStyleSheet(QStringLiteral("background: transparent"));
        QChart *made = _view->chart();
        made->setBackgroundVisible(false);
        made->setPlotAreaBackgroundVisible(false);
        made->legend()->hide();
        made->setMargins(QMargins(0, 4, 4, 0));
        made->layout()->setContentsMargins(0, 0, 0, 0);
    }

    QWidget *widget() const override { return _view; }

    void draw(const Bars &bars) override
    {
        QChart *target = _view->chart();
        target->removeAllSeries();
        for (QAbstractAxis *axis : target->axes()) {
            target->removeAxis(axis);
            axis->deleteLater();
        }

        auto *set = new QBarSet(QString());
        for (double value : bars.values)
            *set << value;
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        for (const auto &[at, color] : bars.gradient)
            gradient.setColorAt(at, color);
        set->setBrush(gradient);
        set->setPen(Qt::NoPen);
        QObject::connect(set, &QBarSet::clicked, _view, [tapped = _tapped](int index) {
            if (tapped)
                tapped(index);
        });
        auto *series = new QBarSeries;
        series->setBarWidth(0.5);
        series->append(set);
        target->addSeries(series);

        auto *categories = new QBarCategoryAxis;
        categories->append(bars.categories);
        target->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);

        auto *values = new QCategoryAxis;
        values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        values->setMin(0);
        values->setMax(bars.axisMax);
        values->setStartValue(0);
        for (const auto &[label, at] : bars.axisLabels)
            values->append(label, at);
        values->setLabelsVisible(bars.labelsVisible);
        target->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
        style(bars);
    }

private:
    void style(const Bars &bars)
    {
        for (QAbstractAxis *axis : _view->chart()->axes()) {
            axis->setLabelsFont(bars.font);
            axis->setLabelsColor(bars.labelColor);
            QPen line(bars.lineColor);
            line.setWidth(1);
            axis->setLinePen(line);
            if (axis->orientation() == Qt::Horizontal) {
                axis->setGridLineVisible(false);
            } else {
                axis->setLineVisible(false);
                QPen grid(bars.lineColor);
                grid.setDashPattern({5, 5});
                axis->setGridLinePen(grid);
            }
        }
    }

    QChartView *_view;
    std::function<void(int)> _tapped;
};

class ChartsBarPart final : public BarChartPart
{
public:
    std::unique_ptr<BarChartPlot> make(QWidget *parent, std::function<void(int)> tapped) override
    {
        return std::make_unique<ChartsBarPlot>(parent, std::move(tapped));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    static ChartsBarPart part;
    return &part;
}
