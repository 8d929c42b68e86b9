#pragma once

#include "chapter_only_feature.h"

// 全文搜索: the whole-text search of the open chapter's book and volume, once the chapter is saved.
class WriteOpenGlobalSearch : public ChapterOnlyFeature
{
public:
    using ChapterOnlyFeature::ChapterOnlyFeature;

protected:
    QCoro::Task<void> run() override;
};
