/*
 * Keeps the common part of a topic subscription: its acknowledged state, its sender and the
 * wildcard matching by which the client picks a receiver.
 */
#include "module/messager/message_subscriber.h"

#include "module/messager/message_sender.h"
#include "module/messager/mqtt_link.h"

#include <QStringList>

MessageSubscriber::MessageSubscriber(QString topic)
    : _topic(std::move(topic))
{ }

// Defined here because the header only declares MessageSender, which unique_ptr must see complete
// to delete.
MessageSubscriber::~MessageSubscriber() = default;

int MessageSubscriber::subscriptionOptions()
{
    return 2 | MqttLink::noLocal | MqttLink::sendRetainNever;
}

MessageSender &MessageSubscriber::sender()
{
    if (!_sender)
        _sender = std::make_unique<MessageSender>(*this);
    return *_sender;
}

void MessageSubscriber::onSubscribe(bool ok)
{
    // An override must call this one, or isSubscribed() stays false and MessageSender refuses to
    // send.
    _subscribed = ok;
}

bool MessageSubscriber::filterMatches(const QString &filter, const QString &topic)
{
    const QStringList want = filter.split(QLatin1Char('/'));
    const QStringList have = topic.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < want.size(); ++i) {
        // Tested before the length, so "a/#" also matches "a" itself.
        if (want[i] == QLatin1String("#"))
            return true;
        if (i >= have.size())
            return false;
        if (want[i] != QLatin1String("+") && want[i] != have[i])
            return false;
    }
    // Rejects a longer topic: "a" against "a/b" passes the loop and fails here.
    return want.size() == have.size();
}
