#pragma once

#include "native_feature.h"

// 详细字数: the word statistics of the page's editor.
class WriteOpenWordsInfo : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
