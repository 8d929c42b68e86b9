#pragma once

#include <QString>
#include <QtGlobal>

// Setting keys of the snapshots, read by the snapshot service, the automatic trigger and the pages.
namespace snapshot_keys {

inline QString snapshotLocation()
{
    return QStringLiteral("SnapshotLocation");
}
inline QString autoSnapshot()
{
    return QStringLiteral("AutoSnapshot");
}
inline QString autoSnapshotDuration()
{
    return QStringLiteral("AutoSnapshotDuration");
}
inline QString keepRecent()
{
    return QStringLiteral("KeepRecent");
}
inline QString webDavOnlyWifi()
{
    return QStringLiteral("WebDavOnlyWifi");
}
// The account without its password; also the name of the password's entry in the secret store.
inline QString webDavConfig()
{
    return QStringLiteral("WebDavConfig");
}

// The snapshot a restore into the account's library is reading, while it runs (JSON of the file:
// name, filepath, isLocal); left behind by a restore that never ended.
inline QString restoring(qint64 uid)
{
    return QStringLiteral("SnapshotRestoring:") + QString::number(uid);
}

} // namespace snapshot_keys
