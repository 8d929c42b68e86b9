#pragma once

#include <QString>

#include <cstdint>

// Setting keys read or written by more than one part of the program.
namespace setting_keys {

// The uid of the current account (0: the guest).
inline QString masterUid()
{
    return QStringLiteral("MasterUid");
}

// The pattern lock: the salted hash of the pattern (absent or empty: no lock), and the count of wrong
// drawings in a row with the time until which drawing waits. Both go with a sign-out.
inline QString gestureLock()
{
    return QStringLiteral("gesture_lock");
}
inline QString authLock()
{
    return QStringLiteral("auth_lock");
}

// The sync engine's place in an account's history: the sequence this device holds, the cloud size,
// the size deleted since, and the package handed to the service and not yet settled. They go with the
// account's writer database: one made anew starts them anew.
inline QString syncSequence(std::int64_t uid)
{
    return QStringLiteral("sequence:%1").arg(uid);
}
inline QString syncCloudSize(std::int64_t uid)
{
    return QStringLiteral("cloudSize:%1").arg(uid);
}
inline QString syncDeletedSize(std::int64_t uid)
{
    return QStringLiteral("deletedSize:%1").arg(uid);
}
inline QString syncPendingCommit(std::int64_t uid)
{
    return QStringLiteral("pendingCommit:%1").arg(uid);
}

} // namespace setting_keys
