/*
 * Turns caret rectangles into physical pixels and hands them to a method channel. send() stores
 * the rectangle and queues at most one after-frame callback; deliver() takes whatever is stored by
 * then and starts setCompositionWindow() without waiting for it.
 */
#include "caretmend.h"

#include "tool/event/after_frame.h"

#include <QDebug>
#include <QVariantMap>

#include <cmath>

Caretmend::Caretmend(MethodChannel *channel, QObject *parent)
    : QObject(parent)
    , _channel(channel)
{ }

QCoro::Task<void> Caretmend::setCompositionWindow(int left, int top, int right, int bottom)
{
    if (!_channel)
        throw MethodChannelError(QStringLiteral("unregistered"), QStringLiteral("caretmend: no channel"));
    QVariantMap args;
    args.insert(QStringLiteral("left"), left);
    args.insert(QStringLiteral("top"), top);
    args.insert(QStringLiteral("right"), right);
    args.insert(QStringLiteral("bottom"), bottom);
    co_await _channel->invokeMethod(QStringLiteral("setCompositionWindow"), args);
}

QRect Caretmend::toPhysical(const QRectF &r, qreal dpr)
{
    auto t = [dpr](qreal v) { return int(std::trunc(v * dpr)); };
    const int left = t(r.left());
    const int top = t(r.top());
    const int right = t(r.right());
    const int bottom = t(r.bottom());
    // QRect's corners are inclusive, so one is taken off here and added back in deliver(): at
    // ratio 1.5 a right edge of 10.5 becomes 15, is stored as 14 and sent as 15.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void Caretmend::send(const QRectF &viewRect, qreal dpr)
{
    if (!_channel)
        return;
    const bool queued = _pending.has_value();
    _pending = toPhysical(viewRect, dpr);
    if (!queued)
        AfterFrame::run(this, [this] { deliver(); });
}

void Caretmend::deliver()
{
    if (!_pending || !_channel) {
        // Left filled, _pending would keep send() from ever queueing another callback.
        _pending.reset();
        return;
    }
    const QRect p = *_pending;
    _pending.reset();
    ++_sent;
    // Without captures the values are parameters kept in the coroutine's frame, which outlives
    // this temporary lambda.
    [](QPointer<Caretmend> self, int l, int t, int r, int b) -> QCoro::Task<void> {
        try {
            if (self)
                co_await self->setCompositionWindow(l, t, r, b);
        } catch (const std::exception &e) {
            qDebug() << "caretmend setCompositionWindow failed:" << e.what();
        }
    }(this, p.left(), p.top(), p.right() + 1, p.bottom() + 1);
}
