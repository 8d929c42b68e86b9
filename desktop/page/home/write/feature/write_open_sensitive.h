#pragma once

#include "module/write/feature/native_feature.h"

// 敏感词检测: takes the keyboard from the page's editor and shows the sensitive-word dialog until it closes.
class WriteOpenSensitive : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
