#pragma once

#include "module/write/write_feature.h"

// A built-in feature that runs natively, made from its registry identity.
class NativeFeature
    : public WriteFeature
    , public ScriptOptimize
{
public:
    explicit NativeFeature(const WriteFeature &identity)
        : WriteFeature(identity)
    { }
};
