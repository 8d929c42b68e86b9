#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

class AppClock;

// The pattern lock as it is kept in the settings: never the pattern, only a random salt drawn anew at
// every setting and the PBKDF2-HMAC-SHA256 hash of the salt and the point sequence. There are few
// patterns (389,112), so the hash is slow on purpose, and after five wrong drawings in a row the next
// one is taken only 30 seconds later; that count survives a restart. Hashing runs off the UI thread.
class GestureLock
{
public:
    static constexpr int iterations = 120000;
    static constexpr int saltBytes = 16;
    static constexpr int triesBeforeWait = 5;
    static constexpr qint64 waitMs = 30000;

    // A pattern is stored.
    static bool isSet();

    // The stored text of a drawing with a new salt: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base 64).
    static QString seal(const QList<int> &drawing);
    // Whether the drawing is the one sealed in `stored`; false for an empty or unreadable text.
    static bool matches(const QString &stored, const QList<int> &drawing);

    // Seals the drawing and stores it (the wrong-drawing count starts again).
    static QCoro::Task<> store(QList<int> drawing);
    // Whether the drawing unlocks the stored pattern; false when none is stored.
    static QCoro::Task<bool> check(QList<int> drawing);
    // Removes the pattern and the wrong-drawing count.
    static QCoro::Task<> remove();

    // Milliseconds until a drawing is taken again (0: now).
    static qint64 waitLeftMs(const AppClock *clock = nullptr);
    // One more wrong drawing; the fifth in a row starts the wait.
    static QCoro::Task<> recordFailure(const AppClock *clock = nullptr);
    static QCoro::Task<> recordSuccess();
};
