#pragma once

#include "testkit/wait.h"

#include <QCoroTimer>
#include <QList>
#include <QObject>
#include <QVariant>

#include <chrono>

// Records every emission of one signal with its arguments.
template<typename... Args> class SignalLog
{
public:
    template<typename Sender, typename Signal> SignalLog(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &_context,
            [this](Args... args) { _calls.append(QVariantList {QVariant::fromValue(args)...}); });
    }

    qsizetype count() const { return _calls.size(); }
    const QVariantList &at(qsizetype i) const { return _calls.at(i); }

private:
    QObject _context;
    QList<QVariantList> _calls;
};

// Lets the event loop run for the given time.
inline void sleep(int ms)
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}
