#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteUndo.
class WriteUndoView : public ActivityWidget
{
public:
    WriteUndoView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 撤销: undoes the last edit; the icon is dimmed while there is nothing to undo.
class WriteUndo : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
