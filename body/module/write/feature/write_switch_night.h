#pragma once

#include "native_feature.h"

// 日夜切换: switches between the day and the night theme.
class WriteSwitchNight : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
