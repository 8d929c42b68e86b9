#pragma once

#include "chapter_only_feature.h"

// 新建章节: creates an empty chapter at the end of the volume and opens it.
class WriteCreateChapter : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
