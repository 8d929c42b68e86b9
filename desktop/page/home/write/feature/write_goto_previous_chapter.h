#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 上一章: opens the previous chapter of the volume.
class WriteGotoPreviousChapter : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
