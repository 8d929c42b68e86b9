#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the screen awake through the session's org.freedesktop.ScreenSaver service (Inhibit and
// UnInhibit). Without the service, or when it refuses, the screen may sleep: a log line, no error.
// The calls do not wait on the UI thread; a switch that comes while one is under way is applied
// when it returns.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setKeepOn(bool on);
    bool inhibited() const { return _cookie.has_value(); }

signals:
    // The service answered (or failed to); for tests and logs.
    void settled(bool inhibited);

private:
    void apply();

    QDBusConnection _bus;
    bool _wanted = false;
    bool _busy = false;
    std::optional<uint> _cookie;
};
