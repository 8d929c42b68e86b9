#pragma once

#include "module/write/feature/native_feature.h"

// 小黑屋: takes the keyboard from the editor for the write-room dialog.
class WriteOpenWriteRoom : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
