#pragma once

#include "native_feature.h"

// 移至段尾: puts the caret at the end of its paragraph, before the line end.
class WriteMoveParagraphTail : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
