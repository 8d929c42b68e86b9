#pragma once

#include "tool/event/event_data.h"

#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

// The UI thread's event bus. send() returns at once; in a later turn of the event loop the event
// reaches, in the order of registration, every registration that existed at the moment of sending,
// was not cancelled since, and whose type the event is an instance of (EventData receives all). No
// history is kept: a registration made after the send does not receive it. A registration ends when
// its cancel function is called or its context object is destroyed. A callback that throws is
// logged and does not stop the others.
class EventBus : public QObject
{
    Q_OBJECT

public:
    using Cancel = std::function<void()>;

    static EventBus &instance();

    void send(std::shared_ptr<const EventData> event);
    template<typename T>
    requires std::derived_from<T, EventData>
    void send(T event)
    {
        send(std::shared_ptr<const EventData>(std::make_shared<const T>(std::move(event))));
    }

    // (`register` of the event classes; the word is taken in C++.)
    template<typename T> Cancel registerEvent(QObject *context, std::function<void(const T &)> callback)
    {
        return add(context, [callback = std::move(callback)](const EventData &event) {
            if (const T *typed = dynamic_cast<const T *>(&event))
                callback(*typed);
        });
    }

private:
    struct Registration
    {
        QPointer<QObject> context;
        std::function<void(const EventData &)> deliver;
        bool cancelled = false;
    };

    explicit EventBus(QObject *parent = nullptr);
    Cancel add(QObject *context, std::function<void(const EventData &)> deliver);
    void prune();

    std::vector<std::shared_ptr<Registration>> _registrations;
};
