#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>

// Throttles saves: the first input after a quiet spell is delivered at once (on the next turn of the
// event loop), later inputs within the window wait; when the window ends the latest pending input is
// delivered too, so a pause in typing always saves. flush() and destroy() deliver what is pending with
// the force flag and wait for it.
class SaveThrottle : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<QCoro::Task<void>(int sequence, bool force)>;

    SaveThrottle(int durationMs, Callback callback, QObject *parent = nullptr);

    void input();
    bool pending() const { return _count > _delivered; }
    QCoro::Task<void> flush();
    QCoro::Task<void> destroy();

private:
    void onWindowEnd();
    void deliverDetached();

    int _durationMs;
    Callback _callback;
    QTimer _window;
    int _count = 0;
    int _delivered = 0;
    bool _destroyed = false;
};
