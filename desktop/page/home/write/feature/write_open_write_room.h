#pragma once

#include "module/write/feature/native_feature.h"

// 小黑屋: takes the keyboard from the editor and opens the write room (its locking dialog during a
// stay).
class WriteOpenWriteRoom : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
