/*
 * Keeps one process-wide set of service hooks, names the safety query nobody filled, and supplies
 * the invite fallback that logs the room number.
 */
#include "tool/app/app_services.h"

#include "tool/log/common_log.h"
#include "util/global_slate.h"

QStringList AppServices::missingSafetyQueries() const
{
    QStringList missing;
    if (!syncHasSynced)
        missing << QStringLiteral("syncHasSynced");
    return missing;
}

AppServices &AppServices::instance()
{
    static AppServices services;
    // Clears in place, so references handed out earlier still reach the same object.
    static const GlobalSlate::Member joined("AppServices", [] { services.clear(); });
    return services;
}

void AppServices::logInvite(qint64 roomNo)
{
    CommonLog::logWarn(
        QStringLiteral("spellingAutoEntryInvite: no word race for room ") + QString::number(roomNo));
}
