#pragma once

#include "native_feature.h"

// 复制标题和正文: puts the title, a line end and the clean content on the clipboard.
class WriteCopyArticle : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
