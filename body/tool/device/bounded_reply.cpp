/*
 * Reads a reply's body while holding it to limits of size and time. The reply's signals and a
 * timer call lambdas that share the locals of the waiting coroutine; the one that finds a limit
 * passed records the reason and aborts the reply, which ends the wait. The recorded reason is then
 * thrown as a ReplyCut.
 */
#include "tool/device/bounded_reply.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString whyText(ReplyCut::Why why)
{
    switch (why) {
    case ReplyCut::Why::tooLarge:
        return QStringLiteral("响应数据过大");
    case ReplyCut::Why::tooSlow:
        return QStringLiteral("响应超时");
    case ReplyCut::Why::refused:
        break;
    }
    return QStringLiteral("接收中断");
}

} // namespace

ReplyCut::ReplyCut(Why why)
    : AppException(whyText(why))
    , _why(why)
{ }

QCoro::Task<QByteArray> BoundedReply::wait(QNetworkReply *reply, ReplyBudget budget)
{
    std::optional<ReplyCut::Why> cut;
    reply->setReadBufferSize(readAheadBytes);
    QByteArray body;
    qint64 received = 0;
    qint64 sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto cutOff = [&cut, reply](ReplyCut::Why why) {
        // The first reason wins, since abort() can emit signals that lead back into these lambdas.
        if (!cut)
            cut = why;
        reply->abort();
    };
    const auto take = [&] {
        if (cut)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        if (received > budget.bytes)
            cutOff(ReplyCut::Why::tooLarge);
        else if (budget.sink && !budget.sink(chunk))
            cutOff(ReplyCut::Why::refused);
        else if (!budget.sink)
            body += chunk;
    };
    // When the time allowed so far has passed the answer is cut off; a file that moved meanwhile has
    // earned more.
    const auto check = [&] {
        // Time is counted from the start, not from the last check: with baseMs 30000 and rate
        // 100000, 2000000 bytes moved allow 30000 + 20000 = 50000 ms in all.
        const qint64 moved = sent + (budget.sink ? received : 0);
        const qint64 allowed = qint64(budget.baseMs) + (budget.rate > 0 ? moved * 1000 / budget.rate : 0);
        const qint64 left = allowed - clock.elapsed();
        if (left <= 0)
            cutOff(ReplyCut::Why::tooSlow);
        else
            deadline.start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
    };
    // Connected to the timer, so that nothing reaches this frame once it is gone.
    QObject::connect(&deadline, &QTimer::timeout, &deadline, check);
    // Refuses a declared oversize before the body is read; a missing or too small length is still
    // caught by the count in take().
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > budget.bytes)
            cutOff(ReplyCut::Why::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &deadline, take);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &deadline,
        [&sent](qint64 bytesSent, qint64) { sent = bytesSent; });
    // A finished reply emits no further finished signal, so it is not waited for.
    if (!reply->isFinished()) {
        deadline.start(budget.baseMs);
        auto waiting = qCoro(reply).waitForFinished();
        co_await std::move(waiting);
    }
    // Collects what came after the last readyRead. This can itself pass the budget, hence the test
    // of cut afterwards.
    take();
    if (cut)
        throw ReplyCut(*cut);
    co_return body;
}
