/*
 * Maps a feature to two fixed strings, its name and its relative folder; a value outside the
 * enumerators leaves the switch and yields a null QString.
 */
#include "tool/storage/feature.h"

QString featureName(Feature feature)
{
    switch (feature) {
    case Feature::appFont:
        return QStringLiteral("Feature.appFont");
    case Feature::writeBackground:
        return QStringLiteral("Feature.writeBackground");
    }
    return {};
}

QString featureRelativePath(Feature feature)
{
    switch (feature) {
    case Feature::appFont:
        return QStringLiteral("app/font");
    case Feature::writeBackground:
        return QStringLiteral("write/background");
    }
    return {};
}
