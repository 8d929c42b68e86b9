#pragma once

#include "module/write/write_feature.h"

// The program's built-in features: each registry identity made into its own feature type.
class WriteFeatures
{
public:
    // Builds the registry once per process; true when this call built it.
    static bool buildWriteFeature();
    // The feature of an identity; none for an id that is no built-in feature.
    static WriteFeaturePtr make(const WriteFeature &identity);
};
