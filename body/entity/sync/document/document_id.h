#pragma once

#include <QString>

#include <cstdint>

// A document's row id and cloud id; equal when the ids are equal.
struct DocumentId
{
    std::int64_t id = 0;
    QString cid;

    bool operator==(const DocumentId &other) const { return id == other.id; }
    QString toString() const { return QStringLiteral("DocumentId{id: %1, cid: %2}").arg(id).arg(cid); }
};

// The user and device the engine works for; userId 0 is the offline guest.
struct OperateContext
{
    std::int64_t userId = 0;
    QString deviceId;

    QString toString() const
    {
        return QStringLiteral("OperateContext{userId: %1, deviceId: %2}").arg(userId).arg(deviceId);
    }
};

// The account's cloud quota and the bytes its documents use.
struct CloudStat
{
    std::int64_t totalSize = 0;
    std::int64_t usageSize = 0;

    QString toString() const
    {
        return QStringLiteral("CloudStat{totalSize: %1, usageSize: %2}").arg(totalSize).arg(usageSize);
    }
};
