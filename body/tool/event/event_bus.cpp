/*
 * Keeps a list of shared registrations and delivers each event to a snapshot of that list through
 * a queued call. The list and the snapshots share the same registration objects, so a cancel made
 * after a send still holds back its delivery.
 */
#include "tool/event/event_bus.h"

#include "tool/log/common_log.h"

#include <QCoreApplication>

#include <algorithm>

EventBus::EventBus(QObject *parent)
    : QObject(parent)
{ }

EventBus &EventBus::instance()
{
    // One bus for the process: a registration goes with its context, so nothing outlives a test.
    static EventBus *bus = [] {
        auto *created = new EventBus;
        // Queued calls run on the bus's own thread, so a bus first used elsewhere moves to the
        // application's thread.
        if (auto *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *bus;
}

EventBus::Cancel EventBus::add(QObject *context, std::function<void(const EventData &)> deliver)
{
    Q_ASSERT(context);
    prune();
    auto registration = std::make_shared<Registration>();
    registration->context = context;
    registration->deliver = std::move(deliver);
    _registrations.push_back(registration);
    // A weak pointer lets the cancel function be called late or twice: once the registration is
    // gone it does nothing.
    std::weak_ptr<Registration> weak = registration;
    return [weak] {
        if (auto held = weak.lock())
            held->cancelled = true;
    };
}

void EventBus::prune()
{
    std::erase_if(_registrations, [](const auto &r) { return r->cancelled || r->context.isNull(); });
}

void EventBus::send(std::shared_ptr<const EventData> event)
{
    prune();
    auto receivers = _registrations; // those registered now, in order
    QMetaObject::invokeMethod(
        this,
        [receivers = std::move(receivers), event = std::move(event)] {
            for (const auto &registration : receivers) {
                // Checked again for each receiver, because an earlier callback may have cancelled
                // this one or destroyed its context.
                if (registration->cancelled || registration->context.isNull())
                    continue;
                try {
                    registration->deliver(*event);
                } catch (const std::exception &error) {
                    CommonLog::logError(
                        QStringLiteral("EventBus: a receiver failed: ") + QString::fromUtf8(error.what()));
                }
            }
        },
        Qt::QueuedConnection);
}
