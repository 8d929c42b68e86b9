#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 新建章节: creates an empty chapter at the end of the volume and opens it.
class WriteCreateChapter : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
