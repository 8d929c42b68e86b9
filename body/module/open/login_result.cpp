/*
 * Formats a sign-in result for the log; ids under eight characters are hidden whole, longer ones
 * keep four visible.
 */
#include "module/open/login_result.h"

QString LoginResult::maskId(const QString &id)
{
    if (id.size() < 8)
        return QStringLiteral("***");
    return id.left(2) + QStringLiteral("***") + id.right(2);
}

QString LoginResult::toString() const
{
    return QStringLiteral("LoginResult{openId: %1, name: %2, avatar: %3, gender: %4}")
        .arg(maskId(openId), name, avatar)
        .arg(gender);
}
