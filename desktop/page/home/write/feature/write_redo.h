#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteRedo.
class WriteRedoView : public ActivityWidget
{
public:
    WriteRedoView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 重做: redoes the last undone edit; the icon is dimmed while there is nothing to redo.
class WriteRedo : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
