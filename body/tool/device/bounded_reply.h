#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QtGlobal>

#include <functional>

class QNetworkReply;

// How far one answer from a server may grow, whatever the server sends.
struct ReplyBudget
{
    // Of the answer's body.
    qint64 bytes = 0;
    // The time from the request on.
    int baseMs = 0;
    // A file moved (sent with the request, or received into `sink`) earns a second more for every
    // `rate` bytes; 0: nothing earns more time.
    qint64 rate = 0;
    // Takes the body as it comes (a file fetched) instead of its being kept; false stops the transfer.
    std::function<bool(const QByteArray &chunk)> sink;
};

// An answer cut off: it said it was larger than its budget or grew past it, it took longer, or the
// sink refused it.
class ReplyCut : public AppException
{
public:
    enum class Why { tooLarge, tooSlow, refused };

    explicit ReplyCut(Why why);
    Why why() const { return _why; }

private:
    Why _why;
};

// Waits for a reply within its budget. The transport reads only a little ahead of what is taken, the
// body is taken as it comes, and an answer beyond the budget is aborted at once (ReplyCut). The
// reply's own outcome (status, error) is left to the caller.
class BoundedReply
{
public:
    static constexpr qint64 readAheadBytes = qint64(256) << 10;

    // The body (empty when it went to the sink).
    static QCoro::Task<QByteArray> wait(QNetworkReply *reply, ReplyBudget budget);
};
