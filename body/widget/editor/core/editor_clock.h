#pragma once

#include <QDateTime>

// The time source of the editor; tests give their own.
class EditorClock
{
public:
    virtual ~EditorClock() = default;
    virtual qint64 nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }
    virtual QDateTime localNow() const { return QDateTime::currentDateTime(); }

    static EditorClock *system()
    {
        static EditorClock clock;
        return &clock;
    }
};
