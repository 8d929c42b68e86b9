#include "data/api/api_setup.h"

#include "tool/log/common_log.h"

#include <QDateTime>

qint64 ApiSetup::now() const
{
    return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void ApiSetup::info(const QString &message) const
{
    if (logInfo)
        logInfo(message);
    else
        CommonLog::logInfo(message);
}

void ApiSetup::error(const QString &message) const
{
    if (logError)
        logError(message);
    else
        CommonLog::logError(message);
}
