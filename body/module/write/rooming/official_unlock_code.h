#pragma once

#include <QByteArray>
#include <QString>

// The code support gives an author locked in a stay: the first six bytes of HMAC-SHA256 over the
// room number, each mapped onto the room-number alphabet. The key is a deployment setting; a build
// without one has no official unlock.
class OfficialUnlockCode
{
public:
    static constexpr int length = 6;
    // Digits and the upper-case letters without "O".
    static const QString alphabet;

    // Whether this build carries a key.
    static bool available();
    // The code of the room under the build's key; empty without a key.
    static QString forRoom(const QString &roomNo);
    // The code of the room under the given key; empty for an empty key.
    static QString derive(const QString &roomNo, const QByteArray &key);
    // Whether the typed code opens the room (never without a key).
    static bool matches(const QString &roomNo, const QString &typed);
};
