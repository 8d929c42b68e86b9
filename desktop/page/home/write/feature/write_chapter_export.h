#pragma once

#include "chapter_only_feature.h"

// 导出章节: the export dialog of the open chapter.
class WriteChapterExport : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
