#pragma once

#include <QObject>
#include <QString>

// Whether a page is visible. The navigators' page observers report "visible" and "invisible";
// other page events are ignored. Listeners hear of every change of the value.
class PageVisibleNotifier : public QObject
{
    Q_OBJECT

public:
    explicit PageVisibleNotifier(bool visible, QObject *parent = nullptr);

    bool value() const { return _visible; }
    void setValue(bool visible);
    void receiveLifecycleEvent(const QString &event);
    // Stops notifying.
    void dispose();

signals:
    void visibleChanged(bool visible);

private:
    bool _visible;
    bool _disposed = false;
};
