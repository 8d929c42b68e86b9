#pragma once

#include "native_feature.h"

// 移至段首: puts the caret at the start of its paragraph.
class WriteMoveParagraphHead : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
