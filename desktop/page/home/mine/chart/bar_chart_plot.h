#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QWidget;

// A column chart of the library corvane_chart_part (Qt Charts): one bar per category, a value axis
// with labels at given values and dashed grid lines, bars in a gradient from top to bottom. Its
// widget belongs to the parent it was made with.
class BarChartPlot
{
public:
    struct Bars
    {
        // One label per bar, drawn under its bar; an empty one is not drawn (each other one distinct).
        // A label may be wider than its bar: it has the room up to the next label drawn.
        QStringList categories;
        QList<double> values;
        double axisMax = 2;
        // The value axis' labels with their values (each label distinct); labelsVisible false hides them.
        QList<std::pair<QString, double>> axisLabels;
        bool labelsVisible = true;
        // The gradient's stops from the top of a bar (0) to its bottom (1).
        QList<std::pair<qreal, QColor>> gradient;
        QFont font;
        QColor labelColor;
        QColor lineColor;
    };

    virtual ~BarChartPlot() = default;

    virtual QWidget *widget() const = 0;
    virtual void draw(const Bars &bars) = 0;
};

// The entry object of corvane_chart_part.
class BarChartPart
{
public:
    // `tapped` is told the index of a bar the author taps.
    virtual std::unique_ptr<BarChartPlot> make(QWidget *parent, std::function<void(int)> tapped) = 0;

protected:
    ~BarChartPart() = default;
};
