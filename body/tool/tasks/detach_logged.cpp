/*
 * Recovers a readable message from a stored exception by rethrowing it into a chain of handlers,
 * then logs one line. The pointer must not be null, which detachLogged() ensures by checking it
 * first.
 */
#include "tool/tasks/detach_logged.h"

#include "tool/log/common_log.h"
#include "util/app_exception.h"

void logDetachedFailure(const QString &where, std::exception_ptr failure)
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("unknown failure");
    }
    CommonLog::logError(where + QLatin1Char(':') + message);
}
