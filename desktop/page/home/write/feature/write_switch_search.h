#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteSwitchSearch.
class WriteSwitchSearchView : public ActivityWidget
{
public:
    WriteSwitchSearchView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 查找替换: shows or hides the find bar; the icon is highlighted while it shows.
class WriteSwitchSearch : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
