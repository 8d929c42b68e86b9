#pragma once

#include "native_feature.h"

// 一键排版: lays out the whole active content (the layout shows "排版完成").
class WriteFormat : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
    QString script() const override;
};
