#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

using WriteUndoView
    = FlagActivityWidget<&WriteData::canUndo, ActivityWidget::Tone::normal, ActivityWidget::Tone::dimmed>;

// 撤销: undoes the last edit; the icon is dimmed while there is nothing to undo.
class WriteUndo : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override
    {
        return buildView<WriteUndoView>(shortcut, parent);
    }
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
