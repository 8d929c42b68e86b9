#pragma once

#include "module/write/write_feature.h"

#include <QList>

#include <functional>

// The built-in features of the writing page, built once per process: "基础功能" and "高级功能" in
// this order. The registry knows each feature's identity; the program's front end makes the
// feature objects of the identities (the features open its dialogs and draw its icons).
class WriteFeatureRegistry
{
public:
    // Makes the feature of an identity; a null answer keeps the bare identity (a feature that does
    // nothing when run).
    using Maker = std::function<WriteFeaturePtr(const WriteFeature &identity)>;

    // Builds the registry unless it is built; true when this call built it.
    static bool buildWriteFeature(const Maker &make);
    static bool isBuilt();
    // Empty until built.
    static const QList<WriteFeatureCategory> &categories();
    // The feature of the id, or none (also while the registry is not built).
    static WriteFeaturePtr feature(const QString &id);
    // Every feature in category order; empty until built.
    static QList<WriteFeaturePtr> features();
};
