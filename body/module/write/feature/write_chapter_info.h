#pragma once

#include "native_feature.h"

// 章/纲信息: the information of the open chapter (its dialog) or outline.
class WriteChapterInfo : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
