#pragma once

#include <QString>

// Builders of per-account setting keys: the base name, ":" and the account's uid (0 is the offline
// guest).
class Constants
{
public:
    // Integer: the time of the last change that calls for an automatic snapshot.
    static QString keySnapshotTrigger(qint64 uid)
    {
        return QStringLiteral("SnapshotTrigger:") + QString::number(uid);
    }
    // Integer: the trigger time covered by the last snapshot.
    static QString keySnapshotExecute(qint64 uid)
    {
        return QStringLiteral("SnapshotExecute:") + QString::number(uid);
    }
};
