#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class BarChartPlot;
class QLabel;

// A column chart of the statistics tab, 200 pixels high: one bar per category, every n-th category
// labelled, a value axis of two steps with dashed grid lines, and bars in a gradient from top to
// bottom. A tap on a bar reports its index. Drawn again only when what it shows changes. The charts
// are loaded when a chart is first shown; when they cannot be, the chart's place says so.
class WriteBarChart : public QWidget
{
    Q_OBJECT

public:
    struct Bars
    {
        QStringList labels;
        QList<double> values;
        // Every n-th label is shown (the first always).
        int labelInterval = 1;
        double axisMax = 2;
        double axisInterval = 1;
        // The value axis' label pattern, "{value}" standing for the value; empty hides the labels.
        QString labelPattern;
        // The gradient's stops from the top of a bar (0) to its bottom (1).
        QList<std::pair<qreal, QColor>> gradient;

        bool operator==(const Bars &) const = default;
    };

    static constexpr int chartHeight = 200;

    explicit WriteBarChart(QWidget *parent = nullptr);
    ~WriteBarChart() override;

    void setBars(const Bars &bars);
    const Bars &bars() const { return _bars; }
    // The category labels as the axis draws them: empty for the ones it skips.
    QStringList shownLabels() const;
    // The value axis' labels from the bottom: empty when hidden.
    QStringList axisLabels() const;
    int redraws() const { return _redraws; }

    // The value axis of a chart whose largest value is `top` in its unit: interval ceil(top / 2), maximum
    // twice that, so the axis always has two steps.
    static std::pair<double, double> axisOf(int top);
    // The pattern with its value: "{value}k" of 2 is "2k".
    static QString labelOf(const QString &pattern, double value);

signals:
    void barTapped(int index, QPoint at);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void draw();
    void makePlot();

    std::unique_ptr<BarChartPlot> _plot;
    QLabel *_missing = nullptr;
    Bars _bars;
    int _redraws = 0;
    bool _drawn = false;
};
