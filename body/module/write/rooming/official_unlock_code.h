#pragma once

#include <QByteArray>
#include <QString>

// The code support gives an author locked in a stay: the first six bytes of HMAC-SHA256 over the
// room number, each mapped onto the room-number alphabet. The key is a deployment setting read from
// the build alone; a build without one has no official unlock.
class OfficialUnlockCode
{
public:
    static constexpr int length = 6;
    // Digits and the upper-case letters without "O".
    static const QString alphabet;

    // The codes under the given key (none for an empty key).
    explicit OfficialUnlockCode(QByteArray key);
    // The codes under the key this build carries.
    static OfficialUnlockCode ofBuild();

    // Whether there is a key.
    bool available() const { return !_key.isEmpty(); }
    // The code of the room; empty without a key.
    QString forRoom(const QString &roomNo) const;
    // Whether the typed code opens the room (never without a key).
    bool matches(const QString &roomNo, const QString &typed) const;

    // The code of the room under the given key; empty for an empty key.
    static QString derive(const QString &roomNo, const QByteArray &key);

private:
    QByteArray _key;
};
