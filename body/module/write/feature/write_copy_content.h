#pragma once

#include "native_feature.h"

// 复制正文: puts the clean content on the clipboard.
class WriteCopyContent : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
