#pragma once

#include "activity_feature.h"

// A feature that works on the open chapter only: its icon is dimmed unless the slot last drew an
// open chapter, and a click then runs it; an open outline shows "该功能不适用于大纲编辑", nothing open
// "编辑器未打开章节或大纲".
class ChapterOnlyFeature : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;

    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;

protected:
    virtual QCoro::Task<void> run() = 0;
};
