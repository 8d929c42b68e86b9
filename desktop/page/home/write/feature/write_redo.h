#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

using WriteRedoView
    = FlagActivityWidget<&WriteData::canRedo, ActivityWidget::Tone::normal, ActivityWidget::Tone::dimmed>;

// 重做: redoes the last undone edit; the icon is dimmed while there is nothing to redo.
class WriteRedo : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override
    {
        return buildView<WriteRedoView>(shortcut, parent);
    }
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
