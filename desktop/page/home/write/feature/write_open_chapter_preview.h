#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 预览章节: the book preview at the open chapter.
class WriteOpenChapterPreview : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
