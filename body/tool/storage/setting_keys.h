#pragma once

#include <QString>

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

} // namespace setting_keys
