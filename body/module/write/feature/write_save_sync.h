#pragma once

#include "native_feature.h"

// 保存并同步: saves the open text at once, then syncs a signed-in account after a second.
class WriteSaveSync : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
