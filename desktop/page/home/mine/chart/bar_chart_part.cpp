/*
 * Draws a bar chart with Qt Charts and hands it out through a C entry point. Each draw() discards
 * the series, axes and labels of the last one and builds them anew from Bars. The category labels
 * are plain graphics items, so placeLabels() positions them by hand, both after a draw and
 * whenever the plot area moves. It may change the margins, which moves the plot area and calls it
 * again until the margins settle.
 */
#include "bar_chart_plot.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLinearGradient>
#include <QValueAxis>

#include <cmath>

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
        // Resizing the view moves the bars without a draw(), so the labels have to follow from
        // here.
        QObject::connect(made, &QChart::plotAreaChanged, _view, [this] { placeLabels(); });
    }

    QWidget *widget() const override { return _view; }

    void draw(const Bars &bars) override
    {
        QChart *target = _view->chart();
        // Removing the series deletes them with their bar sets, but a removed axis passes to the
        // caller, who has to delete it.
        target->removeAllSeries();
        for (QAbstractAxis *axis : target->axes()) {
            target->removeAxis(axis);
            axis->deleteLater();
        }

        auto *set = new QBarSet(QString());
        for (double value : bars.values)
            *set << value;
        QLinearGradient gradient(0, 0, 0, 1);
        // Coordinates from 0 to 1 then span each bar's own rectangle, so a short bar shows the
        // whole gradient and not a slice of it.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        for (const auto &[at, color] : bars.gradient)
            gradient.setColorAt(at, color);
        set->setBrush(gradient);
        set->setPen(Qt::NoPen);
        // The callback is copied into the handler, which therefore does not reach back into this
        // object.
        QObject::connect(set, &QBarSet::clicked, _view, [tapped = _tapped](int index) {
            if (tapped)
                tapped(index);
        });
        auto *series = new QBarSeries;
        // Half of the unit each bar has: the bar at 3 covers 2.75 to 3.25.
        series->setBarWidth(0.5);
        series->append(set);
        target->addSeries(series);

        // The bars stand at 0, 1, 2, ... on a value axis; their labels are drawn here, each centred
        // under its bar and as wide as it is (an axis of the charts gives a label no more room than
        // one bar, and "00:00" under one of 24 bars became "...", or nothing at the first bar).
        auto *categories = new QValueAxis;
        // Half a unit is added at both ends so the outer bars fit: 24 bars give -0.5 to 23.5. With
        // no categories the range stays -0.5 to 0.5 instead of collapsing.
        categories->setRange(-0.5, qMax<qsizetype>(1, bars.categories.size()) - 0.5);
        categories->setLabelsVisible(false);
        categories->setTickCount(2);
        // The labels are children of the chart and not of a series, so they outlive
        // removeAllSeries() and are deleted here.
        qDeleteAll(_labels);
        _labels.clear();
        for (qsizetype bar = 0; bar < bars.categories.size(); ++bar) {
            if (bars.categories[bar].isEmpty())
                continue;
            auto *label = new QGraphicsSimpleTextItem(bars.categories[bar], target);
            label->setFont(bars.font);
            label->setBrush(bars.labelColor);
            // Keeps the bar's number with its label, since skipped empty ones shift the list: of
            // "a", "", "b" the last is second in _labels but belongs to bar 2.
            label->setData(0, double(bar));
            _labels << label;
        }
        // An axis has to be added to the chart before a series can be attached to it.
        target->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);

        auto *values = new QCategoryAxis;
        // A category axis would otherwise centre each label between two values; here it stands at
        // the value itself.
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
        // Called directly because the new chart may leave the plot area as it was, and then no
        // signal comes.
        placeLabels();
    }

private:
    static constexpr qreal labelGap = 4;

    // Under the plot, centred under their bars; the chart keeps room below it for them, and at its
    // left for half of the first one.
    void placeLabels()
    {
        QChart *chart = _view->chart();
        // The plot area can change in the middle of draw(), when old labels are left but no series
        // to map positions with.
        if (_labels.isEmpty() || chart->series().isEmpty())
            return;
        const QRectF plot = chart->plotArea();
        qreal height = 0;
        qreal overhang = 0;
        for (QGraphicsSimpleTextItem *label : std::as_const(_labels)) {
            const QRectF box = label->boundingRect();
            const QPointF at
                = chart->mapToPosition(QPointF(label->data(0).toDouble(), 0), chart->series().first());
            // A label 30 wide under a bar centred at 100 starts at 85.
            label->setPos(at.x() - box.width() / 2, plot.bottom() + labelGap);
            height = qMax(height, box.height());
            // How far a label would stick out at the left: 36 wide around a centre at 10 gives 18
            // - 10 = 8. It starts at 0, so labels that fit never reduce the left margin.
            overhang = qMax(overhang, box.width() / 2 - at.x());
        }
        // The value axis' top label is centred on the top line: half of it stands above the plot.
        const QMargins margins = chart->margins();
        const QMargins wanted(qMax(0, int(std::ceil(margins.left() + overhang))), int(std::ceil(height / 2)),
            margins.right(), int(std::ceil(height + labelGap)));
        // Setting margins leads back into this method through plotAreaChanged; the comparison ends
        // that once nothing changes.
        if (wanted != margins)
            chart->setMargins(wanted);
    }

    void style(const Bars &bars)
    {
        for (QAbstractAxis *axis : _view->chart()->axes()) {
            axis->setLabelsFont(bars.font);
            axis->setLabelsColor(bars.labelColor);
            QPen line(bars.lineColor);
            line.setWidth(1);
            axis->setLinePen(line);
            // The bars' axis keeps its line and loses the grid, the value axis the reverse. The
            // dash lengths count in pen widths.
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
    QList<QGraphicsSimpleTextItem *> _labels;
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

// C linkage keeps the exported name unmangled, so it can be looked up by that name. The object is
// static and shared by all callers, who must not delete it; BarChartPart's protected destructor
// prevents that through the interface.
extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    static ChartsBarPart part;
    return &part;
}
