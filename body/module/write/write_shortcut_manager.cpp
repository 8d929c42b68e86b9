/*
 * Turns each toolbar's stored id list into features and slots, and back. On reading, the stored
 * ids or the area's defaults are looked up in the registry, and the features found are wrapped in
 * new Shortcut objects. On saving, features are reduced to their ids, which replace the area's
 * list under its own key.
 */
#include "module/write/write_shortcut_manager.h"

#include "module/account/master.h"
#include "module/write/task_manager.h"
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"

namespace {

const QString &keyOf(DisplayArea area)
{
    return area == DisplayArea::header ? WriteSettingKey::ShortcutHeader : WriteSettingKey::ShortcutFooter;
}

} // namespace

QString toString(DisplayArea area)
{
    return area == DisplayArea::header ? QStringLiteral("DisplayArea.header")
                                       : QStringLiteral("DisplayArea.footer");
}

QStringList WriteShortcutManager::loadShortcutIds(DisplayArea area)
{
    try {
        const std::optional<QStringList> stored = kv().getStringList(keyOf(area));
        if (stored)
            return *stored;
    } catch (const ValueTypeError &error) {
        // A value that is no list reads as no choice: the toolbar shows its defaults.
        CommonLog::logWarn(QStringLiteral("toolbar list unreadable: ") + error.message());
    }
    // Reached when nothing is stored and also after the catch above. A stored empty list has
    // already returned, so a toolbar the user has emptied does not fall back to these defaults.
    if (area == DisplayArea::header)
        return {QStringLiteral("undo"), QStringLiteral("redo")};
    return {QStringLiteral("switchNight"), QStringLiteral("switchQuickInput")};
}

QCoro::Task<bool> WriteShortcutManager::saveShortcutIds(DisplayArea area, QStringList ids)
{
    auto storing = kv().setStringList(keyOf(area), ids);
    const bool stored = co_await std::move(storing);
    co_return stored;
}

QList<WriteFeaturePtr> WriteShortcutManager::getFeatures(DisplayArea area)
{
    QList<WriteFeaturePtr> features;
    for (const QString &id : loadShortcutIds(area)) {
        // An unknown id gives a null pointer and is skipped here only. It stays in the store until
        // a list built from these features is saved over it.
        if (WriteFeaturePtr feature = WriteFeatureRegistry::feature(id))
            features.append(std::move(feature));
    }
    return features;
}

QList<std::shared_ptr<Shortcut>> WriteShortcutManager::getShortcuts(DisplayArea area)
{
    QList<std::shared_ptr<Shortcut>> shortcuts;
    // The loop keeps the returned temporary list alive, so its pointers can be moved into the
    // slots without touching another list.
    for (WriteFeaturePtr &feature : getFeatures(area))
        shortcuts.append(std::make_shared<Shortcut>(std::move(feature)));
    return shortcuts;
}

QCoro::Task<bool> WriteShortcutManager::setShortcuts(DisplayArea area, QList<WriteFeaturePtr> features)
{
    if (Master::isUserMode())
        taskMainTrigger(TaskManager::Task::useWorkspaceDesktop);
    QStringList ids;
    for (const WriteFeaturePtr &feature : std::as_const(features))
        ids << feature->id;
    auto storing = saveShortcutIds(area, ids);
    const bool stored = co_await std::move(storing);
    co_return stored;
}
