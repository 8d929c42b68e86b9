#pragma once

#include "native_feature.h"

// 返回底部: scrolls to the end of the content.
class WriteScrollToBottom : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
    QString script() const override;
};
