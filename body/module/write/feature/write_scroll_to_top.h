#pragma once

#include "native_feature.h"

// 返回顶部: scrolls to the start of the content.
class WriteScrollToTop : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
    QString script() const override;
};
