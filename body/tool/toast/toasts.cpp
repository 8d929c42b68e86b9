/*
 * Turns requests for short messages into the toastRequested signal, whichever thread they come
 * from. The overloads reduce their argument to a text, and request() emits the signal on the
 * thread of the shared object. Nothing is queued for later listeners: a request emitted before an
 * overlay has connected is not shown.
 */
#include "tool/toast/toasts.h"

#include "tool/log/common_log.h"

#include <QCoreApplication>
#include <QThread>

Toasts::Toasts(QObject *parent)
    : QObject(parent)
{ }

Toasts *Toasts::instance()
{
    // One for the process; it only relays requests and holds nothing.
    static Toasts *toasts = [] {
        // The first call may come from a worker thread, so the object is moved to the
        // application's thread. It has no parent, which moveToThread() requires. Without an
        // application object it stays on the thread that created it.
        auto *created = new Toasts;
        if (auto *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return toasts;
}

QString Toasts::textOf(const QVariant &value)
{
    // Checked first, so that a missing value reads "null" and not as an empty toast.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.canConvert<QString>())
        return value.toString();
    if (value.canConvert<QStringList>())
        return QLatin1Char('[') + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']');
    // A value with no text form is shown by its type name.
    return QString::fromLatin1(value.typeName());
}

void Toasts::request(const QString &text, Kind kind)
{
    Toasts *toasts = instance();
    // Emitted on the UI thread whatever thread asked, so the overlay may connect directly.
    if (QThread::currentThread() == toasts->thread()) {
        emit toasts->toastRequested(text, kind, durationMs);
    } else {
        // The lambda runs later in the event loop of the object's thread, so it holds its own copy
        // of the text; the caller's may be gone by then.
        QMetaObject::invokeMethod(
            toasts, [toasts, text, kind] { emit toasts->toastRequested(text, kind, durationMs); },
            Qt::QueuedConnection);
    }
}

void Toasts::showInfo(const QString &text)
{
    request(text, Info);
}

void Toasts::showInfo(const QVariant &value)
{
    showInfo(textOf(value));
}

void Toasts::showInfo(const std::optional<QString> &value)
{
    showInfo(value ? *value : QStringLiteral("null"));
}

void Toasts::showFail(const QString &text)
{
    // Logged on the calling thread before the request, so the line is written even if no overlay
    // is connected.
    CommonLog::logError(QStringLiteral("showFailure:") + text);
    request(text, Fail);
}

void Toasts::showFail(const QVariant &value)
{
    showFail(textOf(value));
}

void Toasts::showFail(const std::optional<QString> &value)
{
    showFail(value ? *value : QStringLiteral("null"));
}
