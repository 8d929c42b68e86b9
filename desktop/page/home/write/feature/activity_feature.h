#pragma once

#include "module/write/write_feature.h"

// A built-in feature with a live toolbar icon, made from its registry identity.
class ActivityFeature
    : public WriteFeature
    , public WriteFeatureActivity
{
public:
    explicit ActivityFeature(const WriteFeature &identity)
        : WriteFeature(identity)
    { }
};
