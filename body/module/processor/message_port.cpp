/*
 * Carries messages between threads on Qt's event queue. A send wraps the message in a custom event
 * and posts it to the receiving object, whose own thread later unwraps it and calls the receiver
 * function. Both ends share one State: its mutex guards the receiver pointer, and a null pointer
 * there means the port is closed.
 */
#include "module/processor/message_port.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QEvent::Type messageEventType = QEvent::Type(QEvent::registerEventType());

class MessageEvent : public QEvent
{
public:
    explicit MessageEvent(ProcessMessage message)
        : QEvent(messageEventType)
        , message(std::move(message))
    { }

    ProcessMessage message;
};

} // namespace

struct SendPort::State
{
    QMutex mutex;
    QObject *receiver = nullptr;
};

SendPort::SendPort(std::shared_ptr<State> state)
    : _state(std::move(state))
{ }

bool SendPort::send(ProcessMessage message) const
{
    // A default-made SendPort has no state and answers like a closed port.
    if (!_state)
        return false;
    // The receiver cannot go away while the lock is held: its destructor takes the lock first.
    QMutexLocker lock(&_state->mutex);
    if (!_state->receiver)
        return false;
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(_state->receiver, new MessageEvent(std::move(message)));
    return true;
}

bool SendPort::isOpen() const
{
    if (!_state)
        return false;
    QMutexLocker lock(&_state->mutex);
    return _state->receiver != nullptr;
}

MessagePort::MessagePort(Receiver receiver, QObject *parent)
    : QObject(parent)
    , _receiver(std::move(receiver))
    , _state(std::make_shared<SendPort::State>())
{
    // Needs no lock, because no SendPort has been handed out yet.
    _state->receiver = this;
}

MessagePort::~MessagePort()
{
    // Released at the end of this body, before the QObject base discards the events still queued.
    QMutexLocker lock(&_state->mutex);
    _state->receiver = nullptr;
}

SendPort MessagePort::sendPort() const
{
    return SendPort(_state);
}

bool MessagePort::event(QEvent *event)
{
    if (event->type() != messageEventType)
        return QObject::event(event);
    // The receivers catch their own failures; this only keeps a stray one out of the event loop.
    try {
        _receiver(std::move(static_cast<MessageEvent *>(event)->message));
    } catch (const std::exception &error) {
        qCritical("message port: %s", error.what());
    } catch (...) {
        qCritical("message port: unknown failure");
    }
    return true;
}
