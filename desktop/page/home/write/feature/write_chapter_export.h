#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 导出章节: the export dialog of the open chapter.
class WriteChapterExport : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
