#pragma once

#include "tool/channel/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

// The program's side of the input-method caret plug-in: sends the composition rectangle, in physical
// pixels of the program's view, over the "caretmend" channel. Without a channel nothing is sent.
class Caretmend : public QObject
{
    Q_OBJECT

public:
    explicit Caretmend(MethodChannel *channel = nullptr, QObject *parent = nullptr);

    void setChannel(MethodChannel *channel) { _channel = channel; }
    MethodChannel *channel() const { return _channel; }

    QCoro::Task<void> setCompositionWindow(int left, int top, int right, int bottom);

    // The rectangle in logical view coordinates turned into physical pixels, truncated toward zero.
    static QRect toPhysical(const QRectF &viewRect, qreal devicePixelRatio);
    // Sends without waiting, once the frame being drawn is on screen: the rectangles asked for until
    // then are one call with the last of them. A failed call is logged and not repeated.
    void send(const QRectF &viewRect, qreal devicePixelRatio);

    int sent() const { return _sent; }

private:
    void deliver();

    QPointer<MethodChannel> _channel;
    int _sent = 0;
    std::optional<QRect> _pending;
};
