/*
 * Forwards batches of subscribers to one shared client and reports whether that client is up.
 */
#include "module/messager/message_session.h"

#include "module/messager/message_client.h"
#include "module/messager/message_subscriber.h"

MessageSession::MessageSession(std::shared_ptr<MessageClient> client)
    : _client(std::move(client))
{ }

void MessageSession::subscribe(const std::vector<std::shared_ptr<MessageSubscriber>> &subscribers)
{
    // When a duplicate topic throws, the subscribers attached before it stay attached.
    for (const auto &subscriber : subscribers)
        _client->subscribe(subscriber);
}

void MessageSession::unsubscribe(const std::vector<std::shared_ptr<MessageSubscriber>> &subscribers)
{
    for (const auto &subscriber : subscribers)
        _client->unsubscribe(subscriber);
}

bool MessageSession::isConnected() const
{
    return _client && !_client->isDestroyed() && _client->isConnected();
}

QObject *MessageSession::connectedStream() const
{
    // Not an owning pointer: it is valid only while this session or another owner holds the
    // client.
    return _client.get();
}
