/*
 * Builds the receiver string for a phone number and tests account passwords, keeping no state
 * between calls.
 */
#include "login_rules.h"

#include <QRegularExpression>

QString LoginRules::identity(int countryCode, const QString &phone)
{
    if (countryCode == defaultCountryCode)
        return phone;
    // Calling code 1 with number 555 gives "1+555".
    return QString::number(countryCode) + QLatin1Char('+') + phone;
}

bool LoginRules::isAccountPassword(const QString &password)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_]+$"));
    return password.size() >= passwordMinLength && password.size() <= passwordMaxLength
        && pattern.match(password).hasMatch();
}
