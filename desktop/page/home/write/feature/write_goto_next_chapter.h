#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 下一章: opens the next chapter of the volume.
class WriteGotoNextChapter : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
