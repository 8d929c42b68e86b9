/*
 * Compares the calling thread with the one the application object lives in; while no such object
 * exists there is nothing to compare, and calls pass.
 */
#include "util/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

void ui_thread::require(const char *store)
{
    const QCoreApplication *app = QCoreApplication::instance();
    QThread *current = QThread::currentThread();
    if (app && current != app->thread()) {
        const QString name = current->objectName();
        qFatal("%s belongs to the UI thread and was used on the thread \"%s\"", store,
            qPrintable(name.isEmpty() ? QStringLiteral("unnamed") : name));
    }
}
