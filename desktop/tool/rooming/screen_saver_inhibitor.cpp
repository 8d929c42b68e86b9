/*
 * Steers the inhibition, held as the service's cookie, towards the wish in _wanted with one D-Bus
 * call at a time. setKeepOn records the wish, and apply compares it with the cookie and sends the
 * call that is needed. The reply handler updates the cookie and runs apply again for a wish that
 * changed meanwhile.
 */
#include "desktop/tool/rooming/screen_saver_inhibitor.h"

#include "tool/log/common_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage callOf(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
{ }

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (_cookie && _bus.isConnected()) {
        QDBusMessage message = callOf(QStringLiteral("UnInhibit"));
        message << *_cookie;
        _bus.call(message, QDBus::NoBlock);
    }
}

void ScreenSaverInhibitor::setKeepOn(bool on)
{
    _wanted = on;
    apply();
}

void ScreenSaverInhibitor::apply()
{
    // Off and on again during a pending Inhibit costs no extra call: once the cookie arrives, wish
    // and cookie agree.
    if (_busy || _wanted == _cookie.has_value())
        return;
    if (!_bus.isConnected()) {
        CommonLog::logWarn(QStringLiteral("ScreenSaverInhibitor: no session bus"));
        emit settled(false);
        return;
    }
    _busy = true;
    QDBusMessage message;
    if (_wanted) {
        message = callOf(QStringLiteral("Inhibit"));
        message << QStringLiteral("墨岚创作") << QStringLiteral("小黑屋锁定中");
    } else {
        message = callOf(QStringLiteral("UnInhibit"));
        message << *_cookie;
    }
    // Captured by value, because _wanted may have changed by the time the answer comes.
    const bool inhibiting = _wanted;
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(message), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, inhibiting](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            // Cleared before apply runs again below, which would otherwise return at once.
            _busy = false;
            if (inhibiting) {
                QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    CommonLog::logWarn(
                        QStringLiteral("ScreenSaverInhibitor.Inhibit: ") + reply.error().message());
                    // Not asked again until the wish changes.
                    _wanted = false;
                } else {
                    _cookie = reply.value();
                }
            } else {
                QDBusPendingReply<> reply = *call;
                if (reply.isError())
                    CommonLog::logWarn(
                        QStringLiteral("ScreenSaverInhibitor.UnInhibit: ") + reply.error().message());
                // Dropped after a refusal too; if it were kept, apply below would repeat the call
                // without end.
                _cookie.reset();
            }
            emit settled(_cookie.has_value());
            apply();
        });
}
