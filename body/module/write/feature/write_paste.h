#pragma once

#include "native_feature.h"

// 粘贴: inserts the clipboard's plain text at the caret (a selected range stays).
class WritePaste : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;
};
