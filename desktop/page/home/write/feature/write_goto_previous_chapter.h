#pragma once

#include "chapter_only_feature.h"

// 上一章: opens the previous chapter of the volume.
class WriteGotoPreviousChapter : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
