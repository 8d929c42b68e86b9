#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// 全文搜索: the whole-text search of the open chapter's book and volume, once the chapter is saved.
class WriteOpenGlobalSearch : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;
};
