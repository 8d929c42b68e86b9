#pragma once

#include <QList>

#include <functional>

class QWidget;

// A measured panel of a stack of panels.
class Measure
{
public:
    virtual ~Measure() = default;
    virtual double getTop() const = 0;
    virtual double getBottom() const = 0;
};

// A panel stacked under another and over others: where it starts from the top of the stack and
// ends from the bottom. A panel without a builder is not shown and takes no room.
class RelativeMeasure : public Measure
{
public:
    using Builder = std::function<QWidget *(const RelativeMeasure &)>;

    RelativeMeasure(double height = 0, Builder builder = {}, const RelativeMeasure *above = nullptr,
        QList<const RelativeMeasure *> below = {})
        : height(height)
        , builder(std::move(builder))
        , above(above)
        , below(std::move(below))
    { }

    double height = 0;
    Builder builder;
    const RelativeMeasure *above = nullptr;
    QList<const RelativeMeasure *> below;

    bool shown() const { return static_cast<bool>(builder); }
    // The distance from the top of the stack to this panel's top. A shown panel above without a
    // height throws AppException("依赖的组件高度不能为0").
    double getTop() const override;
    // The distance from the bottom of the stack to this panel's bottom: the deepest of the stacks
    // below, not their sum.
    double getBottom() const override;
};
