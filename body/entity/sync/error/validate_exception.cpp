/*
 * Carries the message of a refused attribute value and formats it for display.
 */
#include "entity/sync/error/validate_exception.h"

ValidateException::ValidateException(QString message)
    : AppException(std::move(message))
{ }

QString ValidateException::toString() const
{
    return QStringLiteral("ValidateException{message: ") + message() + QLatin1Char('}');
}
