#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// The program's handler of its link scheme: links the operating system passes to the running
// program (on this desktop, a second start that carries a zerapond:// link) go to the listener.
// Links that arrive before a listener is added wait, and reach it, in order, on the next turn of the
// event loop after it is added.
class ProtocolHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // One listener, while `context` lives; a later call replaces it.
    void addListener(QObject *context, std::function<void(const QString &)> listener);
    void receive(const QString &link);
    int pendingCount() const { return int(_pending.size()); }

private:
    void deliverPending();

    QPointer<QObject> _context;
    std::function<void(const QString &)> _listener;
    QStringList _pending;
};
