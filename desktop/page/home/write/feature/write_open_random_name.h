#pragma once

#include "module/write/feature/native_feature.h"

// 随机取名: takes the keyboard from the editor and shows the random-name dialog until it closes.
class WriteOpenRandomName : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
