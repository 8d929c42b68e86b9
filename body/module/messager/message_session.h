#pragma once

#include <QObject>

#include <memory>
#include <vector>

class MessageClient;
class MessageSubscriber;

// A view of one connection handed to other features that share it; it stays bound to the connection
// that existed when it was made.
class MessageSession
{
public:
    explicit MessageSession(std::shared_ptr<MessageClient> client);

    // Attaches each in order; the first failure stops the rest.
    void subscribe(const std::vector<std::shared_ptr<MessageSubscriber>> &subscribers);
    void unsubscribe(const std::vector<std::shared_ptr<MessageSubscriber>> &subscribers);
    bool isConnected() const;
    // Emits connectedChanged(bool) on each change of the connection state; null when none.
    QObject *connectedStream() const;

private:
    std::shared_ptr<MessageClient> _client;
};
