#pragma once

#include <QString>

// The feature folders below the data folder.
enum class Feature {
    appFont, // app/font: font files the user installed
    writeBackground, // write/background: editor background pictures
};

// "Feature." followed by the member name.
QString featureName(Feature feature);

// The folder of the feature relative to the data folder.
QString featureRelativePath(Feature feature);
