/*
 * Reads required fields from a JSON answer, throwing the caller's failure text when one is
 * unusable.
 */
#include "module/open/open_answer.h"

#include "util/app_exception.h"

#include <cmath>

namespace OpenAnswer {

QString text(const QJsonObject &answer, const char *key, const QString &failure)
{
    const QJsonValue value = answer.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throw AppException(failure);
    return value.toString();
}

QString textOrNumber(const QJsonObject &answer, const char *key, const QString &failure)
{
    const QJsonValue value = answer.value(QLatin1String(key));
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 2^53 a double holds every whole number exactly. So 42 gives "42", while 1.5 and -1
        // throw.
        if (number >= 0 && number < 9007199254740992.0 && std::floor(number) == number)
            return QString::number(qint64(number));
        throw AppException(failure);
    }
    return text(answer, key, failure);
}

} // namespace OpenAnswer
