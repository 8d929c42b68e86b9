#pragma once

#include "chapter_only_feature.h"

// 预览章节: the book preview at the open chapter.
class WriteOpenChapterPreview : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
