#include "module/write/write_shortcut_manager.h"

#include "module/account/master.h"
#include "module/write/task_manager.h"
#include "module/write/write_setting.h"
#include "tool/storage/local_value_storage.h"

namespace {

const QString &keyOf(DisplayArea area)
{
    return area == DisplayArea::header ? WriteSettingKey::ShortcutHeader : WriteSettingKey::ShortcutFooter;
}

} // namespace

QStringList WriteShortcutManager::loadShortcutIds(DisplayArea area)
{
    const std::optional<QStringList> stored = kv().getStringList(keyOf(area));
    if (stored)
        return *stored;
    if (area == DisplayArea::header)
        return {QStringLiteral("undo"), QStringLiteral("redo")};
    return {QStringLiteral("switchNight"), QStringLiteral("switchQuickInput")};
}

QList<WriteFeature> WriteShortcutManager::getFeatures(DisplayArea area)
{
    QList<WriteFeature> features;
    for (const QString &id : loadShortcutIds(area)) {
        if (const WriteFeature *feature = WriteFeatureRegistry::feature(id))
            features.append(*feature);
    }
    return features;
}

QCoro::Task<bool> WriteShortcutManager::setShortcuts(DisplayArea area, QList<WriteFeature> features)
{
    if (Master::isUserMode())
        taskMainTrigger(TaskManager::Task::useWorkspaceDesktop);
    QStringList ids;
    for (const WriteFeature &feature : std::as_const(features))
        ids << feature.id;
    auto storing = kv().setStringList(keyOf(area), ids);
    const bool stored = co_await std::move(storing);
    co_return stored;
}
