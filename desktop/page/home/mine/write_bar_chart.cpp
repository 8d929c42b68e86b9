/*
 * Shows a column chart through a plot object that comes from a loadable part when the widget is
 * first shown. setBars keeps the data whether or not the plot exists, and draw does nothing until
 * it does, so data and plot can arrive in either order. If the part cannot be had, a label with
 * the error message takes the plot's place and later shows do not try again.
 */
#include "desktop/page/home/mine/write_bar_chart.h"

#include "desktop/page/home/mine/chart/bar_chart_plot.h"
#include "tool/part/part_library.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "util/app_exception.h"
#include "widget/display/themed_text.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A value-axis label that is not drawn: each must differ from the others, and none may show.
QString hiddenLabel(int index)
{
    // Zero-width spaces are invisible, and the differing count keeps the texts distinct: one for
    // index 0, two for index 1.
    return QString(index + 1, QChar(0x200B));
}

} // namespace

WriteBarChart::WriteBarChart(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(chartHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The axes' labels and lines are drawn in the theme's colours: drawn again at a switch, once
    // there are bars to draw.
    ThemeProvider::follow(this, [this] {
        if (_drawn)
            draw();
    });
}

WriteBarChart::~WriteBarChart() = default;

void WriteBarChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_plot || _missing)
        return;
    makePlot();
    if (_drawn)
        draw();
}

void WriteBarChart::makePlot()
{
    try {
        auto &part = PartLibrary::entry<BarChartPart>(
            QStringLiteral("corvane_chart_part"), QStringLiteral("统计图表"));
        // The tap callback holds a QPointer, so a tap delivered after the widget is gone is
        // ignored.
        QPointer<WriteBarChart> self = this;
        _plot = part.make(this, [self](int index) {
            if (self)
                emit self->barTapped(index, self->mapFromGlobal(QCursor::pos()));
        });
        layout()->addWidget(_plot->widget());
    } catch (const AppException &error) {
        _missing = new QLabel(error.message(), this);
        _missing->setTextFormat(Qt::PlainText);
        _missing->setAlignment(Qt::AlignCenter);
        _missing->setWordWrap(true);
        ThemedText::followSheet(_missing,
            [] { return QStringLiteral("color:%1;").arg(themes::colorTextDisable().name(QColor::HexArgb)); });
        layout()->addWidget(_missing);
    }
}

std::pair<double, double> WriteBarChart::axisOf(int top)
{
    // An odd top is rounded up to an even axis: 5 gives steps of 3 and a maximum of 6.
    const double interval = std::ceil(double(top) / 2);
    return {2 * interval, interval};
}

QString WriteBarChart::labelOf(const QString &pattern, double value)
{
    return QString(pattern).replace(QStringLiteral("{value}"), QString::number(value));
}

void WriteBarChart::setBars(const Bars &bars)
{
    // Without the _drawn test, a first call with default bars would equal the initial _bars and be
    // skipped.
    if (_drawn && bars == _bars)
        return;
    _bars = bars;
    _drawn = true;
    // Counts changes of the data, also before a plot exists; theme redraws are not included.
    ++_redraws;
    draw();
}

QStringList WriteBarChart::shownLabels() const
{
    QStringList shown;
    // An interval of 0 would make the remainder below a division by zero.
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
    // The small tolerance keeps the top label when repeated addition lands slightly above axisMax.
    for (double value = 0; value <= _bars.axisMax + 1e-9; value += _bars.axisInterval) {
        labels << labelOf(_bars.labelPattern, value);
        // A step of 0 or less would never reach the end, so only the first label is made.
        if (_bars.axisInterval <= 0)
            break;
    }
    return labels;
}

void WriteBarChart::draw()
{
    if (!_plot)
        return;
    BarChartPlot::Bars plot;
    plot.categories = shownLabels();
    plot.values = _bars.values;
    plot.axisMax = _bars.axisMax;
    // The value axis draws its labels from our pattern at 0, one step and two steps.
    const QStringList labels = axisLabels();
    if (labels.isEmpty()) {
        // The two steps are still passed on, with texts that cannot be seen.
        plot.axisLabels = {{hiddenLabel(0), _bars.axisInterval}, {hiddenLabel(1), _bars.axisMax}};
        plot.labelsVisible = false;
    } else {
        // Starts at 1 because an entry names the upper end of a step: "{value}k" with steps of 3
        // gives "3k" at 3 and "6k" at 6.
        for (int i = 1; i < labels.size(); ++i)
            plot.axisLabels.append({labels[i], _bars.axisInterval * i});
    }
    plot.gradient = _bars.gradient;
    plot.font = font();
    plot.font.setPointSizeF(8);
    plot.labelColor = themes::colorTextDisable();
    plot.lineColor = themes::colorDivider();
    _plot->draw(plot);
}
