#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteSwitchQuickInput.
class WriteSwitchQuickInputView : public ActivityWidget
{
public:
    WriteSwitchQuickInputView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 快捷输入: shows or hides the quick-input strip; the icon is highlighted while it shows.
class WriteSwitchQuickInput : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
