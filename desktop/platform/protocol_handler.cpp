/*
 * Passes links to a single listener, or queues them until they can be delivered.
 */
#include "platform/protocol_handler.h"

#include <QTimer>

void ProtocolHandler::addListener(QObject *context, std::function<void(const QString &)> listener)
{
    _context = context;
    _listener = std::move(listener);
    if (!_pending.isEmpty())
        QTimer::singleShot(0, this, &ProtocolHandler::deliverPending);
}

void ProtocolHandler::receive(const QString &link)
{
    // While older links wait, a new one joins the queue, or it would overtake them.
    if (_context && _listener && _pending.isEmpty())
        _listener(link);
    else
        _pending << link;
}

void ProtocolHandler::deliverPending()
{
    // Checked again each round: a listener may destroy its own context.
    while (_context && _listener && !_pending.isEmpty())
        _listener(_pending.takeFirst());
}
