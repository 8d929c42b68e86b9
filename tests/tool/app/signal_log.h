/*
 * Connects to a sender's signal on construction and turns the arguments of an emission into a
 * QVariantList, which a test reads back by index in emission order.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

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
    // Receiver of the connection: its destruction disconnects, so a sender may outlive the log.
    QObject _context;
    QList<QVariantList> _calls;
};
