#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteSwitchCorrect.
class WriteSwitchCorrectView : public ActivityWidget
{
public:
    WriteSwitchCorrectView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 智能纠错: shows the proof-reading panel for a signed-in account, or hides it; the icon is highlighted while
// it shows.
class WriteSwitchCorrect : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
