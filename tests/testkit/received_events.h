#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of one type an object receives from now on (a layout request, a paint), letting
// each through.
class ReceivedEvents : public QObject
{
public:
    ReceivedEvents(QObject *watched, QEvent::Type type)
        : _type(type)
    {
        watched->installEventFilter(this);
    }

    int count() const { return _count; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == _type)
            ++_count;
        return false;
    }

private:
    QEvent::Type _type;
    int _count = 0;
};
