#pragma once

#include "native_feature.h"

// 复制标题: puts the active title on the clipboard.
class WriteCopyTitle : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
