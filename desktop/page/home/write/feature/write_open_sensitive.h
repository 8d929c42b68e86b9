#pragma once

#include "module/write/feature/native_feature.h"

// 敏感词检测: takes the keyboard from the page's editor for the sensitive-word dialog.
class WriteOpenSensitive : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
