#pragma once

#include "native_feature.h"

// 导入文本: appends a picked text file to the content; a refused file shows why.
class WriteImportText : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
