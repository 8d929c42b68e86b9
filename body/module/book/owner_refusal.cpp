/*
 * Picks the exception to throw by comparing the error's argument name with two owner keys.
 */
#include "module/book/owner_refusal.h"

void raiseOwnerRefusal(const ArgumentError &error)
{
    if (error.name() == QLatin1String("bookId"))
        throw AppException(QStringLiteral("书籍不存在或已被删除"));
    if (error.name() == QLatin1String("volumeId"))
        throw AppException(QStringLiteral("分卷不存在或已被删除"));
    throw error;
}
