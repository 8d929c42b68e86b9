#pragma once

#include "module/write/write_feature.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

// Which toolbar of the writing page: the right end of the top bar or of the bottom bar.
enum class DisplayArea { header, footer };

// The two toolbar lists of the writing page, stored as feature ids in the settings store. Holds no
// state.
class WriteShortcutManager
{
public:
    // The features of the area's stored ids (the default list when none is stored) that the
    // registry knows, in stored order; duplicates stay.
    static QList<WriteFeature> getFeatures(DisplayArea area);
    // Stores the features' ids in order, replacing the area's list; for a signed-in account the
    // one-off task of using the workspace layout is reported first. Answers the store's answer.
    static QCoro::Task<bool> setShortcuts(DisplayArea area, QList<WriteFeature> features);

    static QStringList loadShortcutIds(DisplayArea area);
};
