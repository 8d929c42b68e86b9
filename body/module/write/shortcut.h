#pragma once

#include "module/write/write_data.h"
#include "module/write/write_feature.h"

#include <QString>

#include <optional>

// One toolbar slot: its feature and the page state its icon drew last (none until drawn once). A new
// slot is made for each button each time a toolbar is built.
class Shortcut
{
public:
    explicit Shortcut(WriteFeaturePtr feature)
        : feature(std::move(feature))
    { }

    // Equal when the features are the same object or equal as features.
    bool operator==(const Shortcut &other) const;

    const WriteFeaturePtr feature;
    std::optional<WriteData> lastData;
};

size_t qHash(const Shortcut &shortcut, size_t seed = 0);
// "Shortcut{feature: <feature's text form>}".
QString toString(const Shortcut &shortcut);
