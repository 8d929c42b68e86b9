#pragma once

#include "entity/sync/document/emergency_level.h"
#include "util/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>

// The sync service's refusal of an instant package: its non-zero error code.
class InstantRefused : public AppException
{
public:
    explicit InstantRefused(int code)
        : AppException(QStringLiteral("即时同步被拒绝 %1").arg(code))
        , _code(code)
    { }
    int code() const noexcept { return _code; }

private:
    int _code;
};

// The cloud driver the engine asks for sync sessions: it debounces each request by its level and
// starts the session when it falls due. A request never fails towards the engine; with showError
// the driver shows the session's failure to the author.
class SyncCloudHandler
{
public:
    virtual ~SyncCloudHandler() = default;

    virtual void run(EmergencyLevel level, bool showError) = 0;
    // The driver is in the middle of a run of its own (sessions, or packages of other devices applied
    // one after the other); between two steps of it the engine itself is idle.
    virtual bool isRunning() const { return false; }
    // The engine was switched to another user or stopped: whatever was held for the previous one is
    // dropped.
    virtual void resetForUser() { }

    // How many devices of the account are online; -1 when nobody can tell (then other devices are
    // assumed to be listening).
    virtual QCoro::Task<int> onlineDeviceCount() { co_return -1; }
    // Tells the account's other devices that the package of `sequence` was committed, and where it
    // lies. Failures are the caller's to ignore.
    virtual QCoro::Task<> handleUploaded(std::int64_t sequence, QString resource)
    {
        Q_UNUSED(sequence);
        Q_UNUSED(resource);
        co_return;
    }
    // Offers the package `file` (building on `sequence`) to the sync service over the push link and
    // answers the service's compaction wish. Fails with InstantRefused for an error code, with
    // "response timeout" when no answer came in time and "未连接同步服务" when it cannot be sent.
    virtual QCoro::Task<bool> handleInstant(
        std::int64_t sequence, QString deviceId, std::int64_t size, std::int64_t filesize, QString file)
    {
        Q_UNUSED(sequence);
        Q_UNUSED(deviceId);
        Q_UNUSED(size);
        Q_UNUSED(filesize);
        Q_UNUSED(file);
        throw AppException(QStringLiteral("未连接同步服务"));
        co_return false;
    }
    // A message of the account's other devices or of the sync service (push ids 100 to 102).
    virtual QCoro::Task<> handleSyncData(int id, QByteArray bytes)
    {
        Q_UNUSED(id);
        Q_UNUSED(bytes);
        co_return;
    }
};
