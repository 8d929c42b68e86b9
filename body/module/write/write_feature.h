#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One editor feature of the writing page as the author picks it for a toolbar: its id (stored in
// the toolbar lists), name, description and icon glyph. What a feature does when clicked belongs to
// the feature engine.
struct WriteFeature
{
    QString id;
    QString name;
    QString description;
    uint glyph = 0;

    bool operator==(const WriteFeature &other) const = default;
};

// A tab of the feature picker.
struct WriteFeatureCategory
{
    QString name;
    QList<WriteFeature> features;
};

// The built-in features, built once per process: "基础功能" and "高级功能" in this order.
class WriteFeatureRegistry
{
public:
    // Builds the registry unless it is built; true when this call built it.
    static bool buildWriteFeature();
    static bool isBuilt();
    // Empty until built.
    static const QList<WriteFeatureCategory> &categories();
    // The feature of the id, or none (also while the registry is not built).
    static const WriteFeature *feature(const QString &id);
};
