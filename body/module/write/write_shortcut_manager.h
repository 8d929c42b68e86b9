#pragma once

#include "module/write/shortcut.h"
#include "module/write/write_feature.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <memory>

// Which toolbar of the writing page: the right end of the top bar or of the bottom bar.
enum class DisplayArea { header, footer };

// "DisplayArea.header" / "DisplayArea.footer".
QString toString(DisplayArea area);

// The two toolbar lists of the writing page, stored as feature ids in the settings store. Holds no
// state: every call reads the store.
class WriteShortcutManager
{
public:
    // One new slot per id of the area's list that the registry knows, in stored order; duplicates
    // stay. Empty while the registry is not built.
    static QList<std::shared_ptr<Shortcut>> getShortcuts(DisplayArea area);
    // The features of the same ids.
    static QList<WriteFeaturePtr> getFeatures(DisplayArea area);
    // Stores the features' ids in order, replacing the area's list; for a signed-in account the
    // one-off task of using the workspace layout is reported first. Answers the store's answer.
    static QCoro::Task<bool> setShortcuts(DisplayArea area, QList<WriteFeaturePtr> features);

    // The stored ids (unknown ones included), or the area's default when none are stored; the
    // default is not written back. An empty stored list stays empty.
    static QStringList loadShortcutIds(DisplayArea area);
    static QCoro::Task<bool> saveShortcutIds(DisplayArea area, QStringList ids);
};
