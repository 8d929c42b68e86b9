/*
 * Turns draft keeping on and off through one persisted setting, the JSON of a folder location.
 * Enabling makes the folder before it writes the setting, so a folder that cannot be made leaves
 * the earlier setting as it was. Whether the store is on is read back from the setting at each
 * question; no copy is kept here.
 */
#include "module/write/writer_store.h"

#include "module/write/write_setting.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFileInfo>

std::optional<DirLocation> getStoreLocation()
{
    if (!kv().containsKey(WriteSettingKey::StoreLocation))
        return std::nullopt;
    const QString text = kv().readString(WriteSettingKey::StoreLocation, QString());
    // Text that does not parse counts as "off" but stays in the settings, so the warning comes
    // again at the next query, isEnableStore() included.
    std::optional<DirLocation> location = DirLocation::fromJson(text);
    if (!location)
        CommonLog::logWarn(QStringLiteral("书籍存稿: StoreLocation 无法读取，存稿未开启: ") + text);
    return location;
}

bool isEnableStore()
{
    return getStoreLocation().has_value();
}

QCoro::Task<void> WriterStore::enableStore(DirLocation location)
{
    const QString folder = location.dirPath;
    // mkpath() also answers true for a folder that already exists, so enabling the same folder
    // again goes through.
    auto job = [folder] { return QDir().mkpath(folder); };
    const bool made = co_await runInBackground(std::move(job));
    if (!made)
        throw AppException(QStringLiteral("无法创建文件夹：") + folder);
    co_await kv().setString(WriteSettingKey::StoreLocation, location.toJson());
}

QCoro::Task<void> WriterStore::disableStore()
{
    co_await kv().remove(WriteSettingKey::StoreLocation);
}

QCoro::Task<bool> WriterStore::enableDefaultStore(QString folder)
{
    const QString documents = QFileInfo(folder).path();
    // The empty path needs its own test, since QDir takes an empty path as the current directory,
    // which would pass as existing.
    if (folder.isEmpty() || !QDir(documents).exists()) {
        CommonLog::logInfo(QStringLiteral("书籍存稿: 文档文件夹不存在，存稿未开启: ") + documents);
        co_return false;
    }
    DirLocation location {folder, folder};
    // A missing parent folder answers false above, but a folder that cannot be made throws out of
    // here.
    co_await enableStore(std::move(location));
    co_return true;
}
