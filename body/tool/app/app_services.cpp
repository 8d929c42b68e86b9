#include "tool/app/app_services.h"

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
    return services;
}
