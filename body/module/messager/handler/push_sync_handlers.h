/*
 * Passes sync pushes on to a callback given at construction. PushSyncHandler holds the callback
 * and does the forwarding, while the three classes derived from it only fix the message id at 100,
 * 101 or 102.
 */
#pragma once

#include "module/messager/push_handler.h"

#include <functional>

// Instant-sync messages (100 to 102) are handed on undecoded to the sync side, which is not awaited.
class PushSyncHandler : public PushHandler
{
public:
    using Forward = std::function<void(int messageId, QByteArray body)>;

    PushSyncHandler(quint32 id, Forward forward)
        : PushHandler(id)
        , _forward(std::move(forward))
    { }

    void handle(const QByteArray &body) override
    {
        // An empty callback drops the message. The id goes along, so one callback can serve
        // several handlers.
        if (_forward)
            _forward(int(id()), body);
    }

private:
    Forward _forward;
};

class PushSyncCommitHandler : public PushSyncHandler
{
public:
    explicit PushSyncCommitHandler(Forward forward)
        : PushSyncHandler(100, std::move(forward))
    { }
};

class PushSyncRequestHandler : public PushSyncHandler
{
public:
    explicit PushSyncRequestHandler(Forward forward)
        : PushSyncHandler(101, std::move(forward))
    { }
};

class PushSyncResponseHandler : public PushSyncHandler
{
public:
    explicit PushSyncResponseHandler(Forward forward)
        : PushSyncHandler(102, std::move(forward))
    { }
};
