#pragma once

#include "chapter_only_feature.h"

// 下一章: opens the next chapter of the volume.
class WriteGotoNextChapter : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
